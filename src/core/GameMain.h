#pragma once

#include <string>
#include <vector>

/// Game-wide flags shared by the pages; the start-up operations come with the start-up sequence.
class GameMain {
public:
    /// The flags below, as the current game state holds them.
    struct State {
        int LoadNum = 0;
        bool if_game_over = false;
        bool reset_game = false;
    };

    /// Table loads started and not yet reported done.
    static int& LoadNum();
    /// The board is over or frozen.
    static bool& if_game_over();
    /// The next opening of the game page shows the title screen instead of a new game.
    static bool& reset_game();

    /// True while a table load is outstanding.
    static bool LoadingData();
    /// True until the first-run tip has been seen (the stored "isFirst" is absent or 0).
    static bool isFirst();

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
