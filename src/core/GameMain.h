#pragma once

#include <string>
#include <vector>

#include "core/StaticResets.h"

/// Game-wide flags shared by the pages; the start-up operations come with the start-up sequence.
class GameMain {
public:
    /// Table loads started and not yet reported done.
    static inline int LoadNum = 0;
    /// The board is over or frozen.
    static inline bool if_game_over = false;
    /// The next opening of the game page shows the title screen instead of a new game.
    static inline bool reset_game = false;

    /// True while a table load is outstanding.
    static bool LoadingData();
    /// True until the first-run tip has been seen (the stored "isFirst" is absent or 0).
    static bool isFirst();

    /// Puts every static back as the program starts.
    static void resetStatics();
    /// Registers the reset above wherever this header is linked.
    static inline const bool s_resetRegistered = StaticResets::add(&resetStatics);

    // ---- start-up (defined in startup/GameMain.cpp, above every folder they reach) ----------
    /// Starts loading the task and the talk table; each load holds LoadNum up by one.
    static void LoadData();
    /// One table has loaded; the last one starts the game.
    static void LoadSucc();
    /// Registers the five pages hidden, tip page first, and starts the background music.
    static void StartGame();
    /// Fills the object pool with 20 tile objects made from "GameUI/Img_tile".
    static void PreLoadImgTile();
    /// The tables of LoadData that have not loaded (yet), by path.
    static std::vector<std::string> missingTables();
    /// The tables of LoadData whose load has ended without a table, by path: they never load.
    static std::vector<std::string> failedTables();
};
