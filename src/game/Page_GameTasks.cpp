/*
 * Draws up to three tasks for a game, counts merges towards them, and shows the talk bubbles and
 * the outcomes of 2048 and 4096. A new game picks tasks and starts the random talk; then each
 * merge passes through checkTask and checkGradeTalk before its points are added, and through
 * checkScoreEnd after. taskList, taskTxts and taskIcons share one slot index, while taskRecords
 * counts merges by target value. Tasks and random talk draw from m_talkRandom, so they leave the
 * sequence of new tiles alone.
 */
#include "game/Page_Game.h"

#include <algorithm>
#include <string>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LoadAssetpathName.h"
#include "core/util/Util.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTrace.h"
#include "game/Page_GameParts.h"
#include "resources/LoadSpriteManager.h"

using Page_GameParts::kTaskSlots;
using Page_GameParts::setActive;

namespace {

constexpr float kBubbleSeconds = 2;
constexpr float kBannerSeconds = 2;
constexpr uint32_t kFirstRandomTalk = 4;

}  // namespace

// ============================================================================================
// Tasks, talk and score goals
// ============================================================================================

void Page_Game::chooseTasks() {
    reset_Task();
}

// Draws IDs from 1 to the record count until three distinct tasks with distinct target values
// are found. A table that cannot give three (too few findable records, or repeated target
// values) would keep this drawing for ever; the build refuses such tables, and here every ID
// is tried at most once, so a bad table gets fewer tasks and one error line instead.
void Page_Game::reset_Task() {
    taskList.clear();
    taskRecords.clear();
    const TaskDataConfigDB& table = TaskDataConfigDB::Instance();
    const int count = table.config ? table.config->items_size() : 0;
    std::vector<int> untried(count);
    for (int i = 0; i < count; ++i) {
        untried[i] = i + 1;
    }
    while (taskList.size() < kTaskSlots && !untried.empty()) {
        // The upper bound of range is exclusive, so pick is a valid index. With five records and
        // pick 2, ID 3 is tried and removed, leaving 1, 2, 4 and 5.
        const int pick = m_talkRandom.range(0, static_cast<int>(untried.size()));
        const int id = untried[pick];
        untried.erase(untried.begin() + pick);
        const DataCfg::TaskDataConfig* task = table.GetItemByID(static_cast<uint32_t>(id));
        // The keys of taskRecords double as the set of targets already taken. A repeat is refused
        // because checkTask finds a task by its target and would never reach the second one.
        if (task == nullptr || taskRecords.contains(task->targetlevel())) {
            continue;
        }
        const size_t slot = taskList.size();
        if (taskTxts[slot]) {
            taskTxts[slot]->setText("0/" + std::to_string(task->number()));
        }
        UISystem::LoadSpriteManager::setImageSprite(
            taskIcons[slot].get(),
            std::string(LoadAssetpathName::SpriteObj) +
                GameConst::GetSpriteIcon(task->targetlevel()),
            false);
        taskList.push_back(*task);
        taskRecords[task->targetlevel()] = 0;
        GameTrace::event("task " + std::to_string(slot) + " target " +
                         std::to_string(task->targetlevel()) + " 0/" +
                         std::to_string(task->number()));
    }
    if (taskList.size() < kTaskSlots) {
        engine::Log::error("Page_Game: the task table gives only " +
                           std::to_string(taskList.size()) +
                           " tasks with IDs from 1 to its record count and distinct target "
                           "values; three are needed");
    }
    // Slots without a task show nothing.
    for (size_t slot = taskList.size(); slot < kTaskSlots; ++slot) {
        if (taskTxts[slot]) {
            taskTxts[slot]->setText("");
        }
    }
}

// Sets the icons again from the tasks already chosen, without a new draw and without touching
// counts or progress texts.
void Page_Game::drawTaskIcons() {
    for (size_t slot = 0; slot < taskList.size() && slot < kTaskSlots; ++slot) {
        UISystem::LoadSpriteManager::setImageSprite(
            taskIcons[slot].get(),
            std::string(LoadAssetpathName::SpriteObj) +
                GameConst::GetSpriteIcon(taskList[slot].targetlevel()),
            false);
    }
}

// addScore is the value of the merged tile, and targets are distinct, so at most one task matches.
// For a task needing 3, the first two merges show 1/3 and 2/3; the third adds the bonus to the
// score and shows the finished text.
void Page_Game::checkTask(int addScore) {
    auto found = std::find_if(taskList.begin(), taskList.end(),
                              [&](const auto& task) { return task.targetlevel() == addScore; });
    if (found == taskList.end()) {
        return;
    }
    const size_t slot = static_cast<size_t>(found - taskList.begin());
    const int count = ++taskRecords[addScore];
    const int needed = found->number();
    if (count < needed) {
        if (taskTxts[slot]) {
            taskTxts[slot]->setText(std::to_string(count) + "/" + std::to_string(needed));
        }
        GameTrace::event("task " + std::to_string(slot) + " " + std::to_string(count) + "/" +
                         std::to_string(needed));
        return;
    }
    score += found->score();
    if (taskTxts[slot]) {
        taskTxts[slot]->setText("已完成");
    }
    GameTrace::event("task " + std::to_string(slot) + " done bonus " +
                     std::to_string(found->score()));
    // Merges past the needed number get here as well, so the sound is tied to the one that reaches
    // it exactly.
    if (count == needed) {
        playSound("taskOver.wav");
    }
}

void Page_Game::checkGradeTalk(int addGrade) {
    if (curMaxGrade >= addGrade) {
        return;
    }
    // Raised for every new largest merge, with or without a line, so each of the three lines comes
    // at most once until reset_game sets this back to 0: a second 256 returns above.
    curMaxGrade = addGrade;
    uint32_t talkId = 0;
    switch (addGrade) {
        case 256:
            talkId = 1;
            break;
        case 512:
            talkId = 2;
            break;
        case 1024:
            talkId = 3;
            break;
        default:
            return;
    }
    setTalkText(talkId);
    showTalk();
}

// Tests the tile just merged, not the total score. 2048 shows the banner and play goes on after
// it; 4096 ends the game. applyStep calls this after adding the merge's points, so gameOver runs
// with them counted.
void Page_Game::checkScoreEnd(int addScore) {
    if (addScore == 2048) {
        showWin();
    } else if (addScore == 4096) {
        GameMain::if_game_over() = true;
        gameOver();
    }
}

void Page_Game::showWin() {
    setActive(Tran_win, true);
    GameMain::if_game_over() = true;
    playSound("win.wav");
    GameTrace::event("banner shown");
    const engine::Weak<Page_Game> self(this);
    Util::DelayCall(kBannerSeconds, [self] {
        // Cleared outside the check on the page because the flag is shared game state and would
        // otherwise stay set once the page is gone.
        GameMain::if_game_over() = false;
        if (self) {
            setActive(self->Tran_win, false);
            GameTrace::event("banner hidden");
        }
    });
}

void Page_Game::setTalkText(uint32_t talkId) {
    const DataCfg::TalkDataConfig* line = TalkDataConfigDB::Instance().GetItemByID(talkId);
    if (line == nullptr) {
        engine::Log::error("Page_Game: the talk table has no line " + std::to_string(talkId));
        return;
    }
    if (Txt_Tips) {
        Txt_Tips->setText(line->talktxt());
    }
    GameTrace::event("talk " + std::to_string(talkId) + " " + line->talktxt());
}

void Page_Game::showTalk() {
    setActive(Tran_tips, true);
    const engine::Weak<Page_Game> self(this);
    Util::DelayCall(kBubbleSeconds, [self] {
        if (self) {
            setActive(self->Tran_tips, false);
        }
    });
}

// The random line may not follow itself, so with a single random line the draw of the next
// one would go on for ever: then that line comes again, and the run says so once per game.
void Page_Game::startTalk() {
    // One timer per game: a new game over a running one must not leave the old timer going.
    m_talkTask.stop();
    // The old timer is already stopped here, so an inactive page is left without random talk.
    if (!isActiveAndEnabled()) {
        return;
    }
    const TalkDataConfigDB& table = TalkDataConfigDB::Instance();
    const int lineCount = table.config ? table.config->items_size() : 0;
    if (lineCount < static_cast<int>(kFirstRandomTalk)) {
        engine::Log::error(
            "Page_Game: the talk table holds no random line from 4 up, so "
            "there is no random talk");
        return;
    }
    if (lineCount == static_cast<int>(kFirstRandomTalk)) {
        engine::Log::error("Page_Game: the talk table holds a single random line, so it repeats");
    }
    m_talkTask = startTask(changeTalk());
}

engine::FrameTask Page_Game::changeTalk() {
    const int first = static_cast<int>(kFirstRandomTalk);
    while (true) {
        const TalkDataConfigDB& table = TalkDataConfigDB::Instance();
        const int last = table.config ? table.config->items_size() : 0;
        if (last < first) {
            co_return;
        }
        int waitSeconds = 0;
        int id = 0;
        do {
            waitSeconds = m_talkRandom.range(5, 11);
            id = m_talkRandom.range(first, last + 1);
        } while (id == lastTalkId && last > first);
        lastTalkId = id;
        co_await engine::seconds(static_cast<float>(waitSeconds));
        setTalkText(static_cast<uint32_t>(id));
        showTalk();
    }
}
