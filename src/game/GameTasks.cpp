#include "game/GameTasks.h"

#include <algorithm>
#include <string>

#include "core/GameConst.h"
#include "core/LoadAssetpathName.h"
#include "core/util/Util.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTrace.h"
#include "game/Page_Game.h"
#include "game/Page_GameParts.h"
#include "resources/LoadSpriteManager.h"

using Page_GameParts::setActive;

namespace {

constexpr float kBubbleSeconds = 2;
constexpr uint32_t kFirstRandomTalk = 4;

void showTaskIcon(engine::Image* icon, int targetLevel) {
    UISystem::LoadSpriteManager::setImageSprite(
        icon, std::string(LoadAssetpathName::SpriteObj) + GameConst::GetSpriteIcon(targetLevel),
        false);
}

}  // namespace

void GameTasks::forgetGame() {
    curMaxGrade = 0;
    lastTalkId = 0;
}

// ============================================================================================
// Tasks
// ============================================================================================

// Draws IDs from 1 to the record count until three distinct tasks with distinct target values
// are found. A table that cannot give three (too few findable records, or repeated target
// values) would keep this drawing for ever; the build refuses such tables, and here every ID
// is tried at most once, so a bad table gets fewer tasks and one error line instead.
void GameTasks::reset_Task() {
    taskList.clear();
    taskRecords.clear();
    const TaskDataConfigDB& table = TaskDataConfigDB::Instance();
    const int count = table.config ? table.config->items_size() : 0;
    std::vector<int> untried(count);
    for (int i = 0; i < count; ++i) {
        untried[i] = i + 1;
    }
    while (taskList.size() < kSlots && !untried.empty()) {
        const int pick = m_random.range(0, static_cast<int>(untried.size()));
        const int id = untried[pick];
        untried.erase(untried.begin() + pick);
        const DataCfg::TaskDataConfig* task = table.GetItemByID(static_cast<uint32_t>(id));
        if (task == nullptr || taskRecords.contains(task->targetlevel())) {
            continue;
        }
        const size_t slot = taskList.size();
        if (m_page.taskTxts[slot]) {
            m_page.taskTxts[slot]->setText("0/" + std::to_string(task->number()));
        }
        showTaskIcon(m_page.taskIcons[slot].get(), task->targetlevel());
        taskList.push_back(*task);
        taskRecords[task->targetlevel()] = 0;
        GameTrace::event("task " + std::to_string(slot) + " target " +
                         std::to_string(task->targetlevel()) + " 0/" +
                         std::to_string(task->number()));
    }
    if (taskList.size() < kSlots) {
        engine::Log::error("Page_Game: the task table gives only " +
                           std::to_string(taskList.size()) +
                           " tasks with IDs from 1 to its record count and distinct target "
                           "values; three are needed");
    }
    // Slots without a task show nothing.
    for (size_t slot = taskList.size(); slot < kSlots; ++slot) {
        if (m_page.taskTxts[slot]) {
            m_page.taskTxts[slot]->setText("");
        }
    }
}

void GameTasks::drawTaskIcons() {
    for (size_t slot = 0; slot < taskList.size() && slot < kSlots; ++slot) {
        showTaskIcon(m_page.taskIcons[slot].get(), taskList[slot].targetlevel());
    }
}

GameTasks::Progress GameTasks::countMerge(int value) {
    auto found = std::find_if(taskList.begin(), taskList.end(),
                              [&](const auto& task) { return task.targetlevel() == value; });
    if (found == taskList.end()) {
        return {};
    }
    const size_t slot = static_cast<size_t>(found - taskList.begin());
    engine::Text* text = m_page.taskTxts[slot].get();
    const int count = ++taskRecords[value];
    const int needed = found->number();
    if (count < needed) {
        if (text != nullptr) {
            text->setText(std::to_string(count) + "/" + std::to_string(needed));
        }
        GameTrace::event("task " + std::to_string(slot) + " " + std::to_string(count) + "/" +
                         std::to_string(needed));
        return {};
    }
    if (text != nullptr) {
        text->setText("已完成");
    }
    GameTrace::event("task " + std::to_string(slot) + " done bonus " +
                     std::to_string(found->score()));
    return {found->score(), count == needed};
}

// ============================================================================================
// Talk
// ============================================================================================

void GameTasks::checkGradeTalk(int addGrade) {
    if (curMaxGrade >= addGrade) {
        return;
    }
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

void GameTasks::setTalkText(uint32_t talkId) {
    const DataCfg::TalkDataConfig* line = TalkDataConfigDB::Instance().GetItemByID(talkId);
    if (line == nullptr) {
        engine::Log::error("Page_Game: the talk table has no line " + std::to_string(talkId));
        return;
    }
    if (m_page.Txt_Tips) {
        m_page.Txt_Tips->setText(line->talktxt());
    }
    GameTrace::event("talk " + std::to_string(talkId) + " " + line->talktxt());
}

// The hide holds the page by a handle: it may come due after the page has gone.
void GameTasks::showTalk() {
    setActive(m_page.Tran_tips, true);
    const engine::Weak<Page_Game> page(&m_page);
    Util::DelayCall(kBubbleSeconds, [page] {
        if (page) {
            setActive(page->Tran_tips, false);
        }
    });
}

// The random line may not follow itself, so with a single random line the draw of the next
// one would go on for ever: then that line comes again, and the run says so once per game.
void GameTasks::startTalk() {
    // One timer per game: a new game over a running one must not leave the old timer going.
    m_talkTask.stop();
    if (!m_page.isActiveAndEnabled()) {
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
    // Hosted by the page, so that it ends with the page and with the page's other tasks.
    m_talkTask = m_page.startTask(changeTalk());
}

engine::FrameTask GameTasks::changeTalk() {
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
            waitSeconds = m_random.range(5, 11);
            id = m_random.range(first, last + 1);
        } while (id == lastTalkId && last > first);
        lastTalkId = id;
        co_await engine::seconds(static_cast<float>(waitSeconds));
        setTalkText(static_cast<uint32_t>(id));
        showTalk();
    }
}
