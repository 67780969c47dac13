#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "data/DataCfg.h"
#include "engine/base/Random.h"
#include "engine/scene/FrameTask.h"

class Page_Game;

/// The three tasks of a game and the talk bubble around the board: the tasks drawn from the
/// task table with their progress and bonuses, the fixed talk lines for the first 256, 512
/// and 1024 tiles, and a random line every 5 to 10 seconds. It draws on the page's task panel
/// and bubble and never touches the score or the shared flags: a merge's bonus goes back to
/// the page, which adds it.
class GameTasks {
public:
    /// Task slots on the panel.
    static constexpr int kSlots = 3;

    explicit GameTasks(Page_Game& page) : m_page(page) {}

    /// What one merge did to the tasks.
    struct Progress {
        /// Points the task of the merged value pays (0 without such a task, or before it is done).
        int bonus = 0;
        /// This merge completed the task just now (a later one pays again, silently).
        bool completedNow = false;
    };

    /// The current tasks, in slot order, and the merges counted per target value.
    std::vector<DataCfg::TaskDataConfig> taskList;
    std::map<int, int> taskRecords;
    /// Largest tile value produced by a merge in the current game.
    int curMaxGrade = 0;
    /// ID of the last random talk line.
    int lastTalkId = 0;

    /// Makes the task and talk draws repeatable; apart from the tiles' draws, so that talk
    /// timing never changes the tiles.
    void seed(uint64_t seed) { m_random.reseed(seed); }
    /// A new game: no largest tile and no random line yet.
    void forgetGame();

    /// Draws three new tasks and shows them.
    void reset_Task();
    /// Shows each task's target tile in the current skin.
    void drawTaskIcons();
    /// Counts a merge that made a tile of `value` for the task with that target.
    Progress countMerge(int value);
    /// Shows a fixed talk line when a new largest tile is 256, 512 or 1024.
    void checkGradeTalk(int addGrade);

    /// Shows the talk bubble; the first pending hide hides it 2 s after it was first shown.
    void showTalk();
    /// Starts the random talk of a new game on the page, ending the last game's.
    void startTalk();
    /// The frame task that shows a random talk line every 5 to 10 s.
    engine::FrameTask changeTalk();

private:
    void setTalkText(uint32_t talkId);

    Page_Game& m_page;
    engine::Random m_random;
    /// The random talk of the current game.
    engine::TaskHandle m_talkTask;
};
