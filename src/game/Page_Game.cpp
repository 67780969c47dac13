#include "game/Page_Game.h"

#include <algorithm>
#include <any>
#include <string>

#include "audio/MusicManager.h"
#include "channel/ChannelSdkManager.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LoadAssetpathName.h"
#include "core/util/Util.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/base/Assert.h"
#include "engine/log/Log.h"
#include "engine/runtime/TweenStage.h"
#include "engine/scene/Host.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTrace.h"
#include "resources/LoadSpriteManager.h"
#include "ui/UIManager.h"

namespace {

constexpr int kCellCount = Page_Game::kSide * Page_Game::kSide;
constexpr int kLast = Page_Game::kSide - 1;

}  // namespace

// ============================================================================================
// Slide moves
// ============================================================================================

/// How a move walks the board: line `line` and step `step` (0 at the edge the tiles move
/// toward) map to the cell at row rowBase + line * rowPerLine + step * rowPerStep, and the
/// same for columns. All four moves are one routine over one of these.
struct Page_Game::LineWalk {
    int rowBase = 0;
    int rowPerLine = 0;
    int rowPerStep = 0;
    int columnBase = 0;
    int columnPerLine = 0;
    int columnPerStep = 0;

    int row(int line, int step) const { return rowBase + line * rowPerLine + step * rowPerStep; }
    int column(int line, int step) const {
        return columnBase + line * columnPerLine + step * columnPerStep;
    }
};

// Lines are rows for the horizontal moves and columns for the vertical ones.

void Page_Game::toLeft() {
    slide({.rowPerLine = 1, .columnPerStep = 1});
}

void Page_Game::toRight() {
    m_movingRight = true;
    slide({.rowPerLine = 1, .columnBase = kLast, .columnPerStep = -1});
    m_movingRight = false;
}

void Page_Game::toUp() {
    slide({.rowPerStep = 1, .columnPerLine = 1});
}

void Page_Game::toBottom() {
    slide({.rowBase = kLast, .rowPerStep = -1, .columnPerLine = 1});
}

int& Page_Game::cellAt(const LineWalk& walk, int line, int step) {
    return board[walk.row(line, step)][walk.column(line, step)];
}

void Page_Game::slide(const LineWalk& walk) {
    for (int line = 0; line < kSide; ++line) {
        slideLine(walk, line);
    }
    add_rand_num();
}

// The target starts at the leading edge; each source behind it either merges into it, lands
// on it when it is empty (where a later source may still merge), or stops right behind it.
// Cells are read through their coordinates every time because the hooks run in between.
void Page_Game::slideLine(const LineWalk& walk, int line) {
    int target = 0;
    for (int source = 1; source < kSide; ++source) {
        const int value = cellAt(walk, line, source);
        if (value <= 0) {
            continue;
        }
        const int targetValue = cellAt(walk, line, target);
        if (targetValue == value) {
            merge(walk, line, target, source);
            ++target;
        } else if (targetValue != 0) {
            ++target;
            if (target == source) {
                continue;
            }
            cellAt(walk, line, target) = value;
            cellAt(walk, line, source) = 0;
            addRandom = true;
        } else {
            cellAt(walk, line, target) = value;
            cellAt(walk, line, source) = 0;
            addRandom = true;
        }
    }
}

void Page_Game::merge(const LineWalk& walk, int line, int target, int source) {
    const int row = walk.row(line, target);
    const int column = walk.column(line, target);
    const int merged = 2 * board[row][column];
    popCell(row, column);
    checkTask(merged);
    checkGradeTalk(merged);
    score += merged;
    board[row][column] = merged;
    checkScoreEnd(merged);
    cellAt(walk, line, source) = 0;
    addRandom = true;
}

// ============================================================================================
// New tiles, end test, new game
// ============================================================================================

void Page_Game::add_rand_num() {
    const int emptyCells = get_null_count();
    if (emptyCells == 0 || !addRandom) {
        return;
    }
    addRandom = false;
    int skip = drawBelow(emptyCells);
    for (int index = 0; index < kCellCount; ++index) {
        int& cell = board[index / kSide][index % kSide];
        if (cell != 0) {
            continue;
        }
        if (skip == 0) {
            cell = drawBelow(3) == 0 ? 4 : 2;
            return;
        }
        --skip;
    }
}

int Page_Game::get_null_count() const {
    int count = 0;
    for (const auto& row : board) {
        for (int value : row) {
            count += value == 0 ? 1 : 0;
        }
    }
    return count;
}

void Page_Game::check_game_over() {
    for (int i = 0; i < kSide; ++i) {
        for (int j = 1; j < kSide; ++j) {
            if (board[i][j - 1] == board[i][j] || board[j - 1][i] == board[j][i]) {
                GameMain::if_game_over = false;
                return;
            }
        }
    }
    GameMain::if_game_over = true;
}

void Page_Game::reset_game() {
    GameConst::Passed = false;
    score = 0;
    curMaxGrade = 0;
    lastTalkId = 0;
    GameMain::if_game_over = false;
    addRandom = true;
    hideWinAndTalk();

    const int first = drawBelow(kCellCount);
    board = Board{};
    board[first / kSide][first % kSide] = 2;
    add_rand_num();

    refreshDisplay();
    chooseTasks();
    startTalk();
}

// ============================================================================================
// Random source
// ============================================================================================

void Page_Game::seedRandom(uint64_t seed) {
    m_random.reseed(seed);
    m_talkRandom.reseed(seed ^ 0x9E3779B97F4A7C15ull);
    m_randomSeeded = true;
}

int Page_Game::drawRandom() {
    return m_random.nextInt();
}

int Page_Game::drawBelow(int bound) {
    const int value = drawRandom();
    // A negative draw would turn into a negative cell index.
    ENGINE_ASSERT(value >= 0, "random draws are non-negative");
    return value % bound;
}

// ============================================================================================
// Page: children, buttons, opening
// ============================================================================================

namespace {

/// The name of a swipe direction in the trace.
const char* directionName(slideVector direction) {
    switch (direction) {
        case slideVector::up:
            return "up";
        case slideVector::down:
            return "down";
        case slideVector::left:
            return "left";
        case slideVector::right:
            return "right";
        case slideVector::nullVector:
            break;
    }
    return "none";
}

constexpr float kPopScale = 1.3f;
constexpr float kPopSeconds = 0.01f;
constexpr float kBeginDelay = 0.17f;
constexpr float kBubbleSeconds = 2;
constexpr float kBannerSeconds = 2;
constexpr int kTaskSlots = 3;
constexpr uint32_t kFirstRandomTalk = 4;

// The other pages, opened by name: they are registered by the start-up sequence when they
// exist, and until then opening one logs that it is not registered.
constexpr const char* kResultPage = "Page_End";
constexpr const char* kExitPage = "Page_Exit";
constexpr const char* kSettingsPage = "Page_Setting";

template <class T>
engine::Weak<T> childOf(engine::SceneObject* root, const std::string& path) {
    T* found = Util::Get<T>(root, path);
    if (found == nullptr) {
        engine::Log::error("Page_Game: the template has no " + path);
    }
    return engine::Weak<T>(found);
}

engine::Weak<engine::SceneObject> objectOf(engine::SceneObject* root, const std::string& path) {
    engine::SceneObject* found = Util::Child(root, path);
    if (found == nullptr) {
        engine::Log::error("Page_Game: the template has no " + path);
    }
    return engine::Weak<engine::SceneObject>(found);
}

void setActive(const engine::Weak<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

template <class T>
void setActive(const engine::Weak<T>& component, bool active) {
    if (component) {
        component->sceneObject().setActive(active);
    }
}

}  // namespace

void Page_Game::awake() {
    // A run with --seed replays the same tiles, tasks and talk.
    if (!m_randomSeeded) {
        seedRandom(static_cast<uint64_t>(host()->random().nextInt()));
    }
}

void Page_Game::OnAutoLoadedUIObj() {
    findChildren();
    wireButtons();
    setActive(userAgreementRoot, false);
    OnLoadedUIObj();
    // Opened before its template had arrived: do now what the opening asked for.
    if (m_refreshPending) {
        m_refreshPending = false;
        refresh();
    }
}

void Page_Game::findChildren() {
    engine::SceneObject* root = mUIShowObj.get();
    Tran_Game = objectOf(root, "Tran_Game");
    for (int i = 0; i < kCellCount; ++i) {
        Img_icon[i] =
            childOf<engine::Image>(root, "Tran_Game/gameRoot/Img_icon" + std::to_string(i));
    }
    for (int i = 0; i < kTaskSlots; ++i) {
        Txt_task[i] = childOf<engine::Text>(root, "Tran_Game/panel/Txt_task" + std::to_string(i));
        Img_taskIcon[i] =
            childOf<engine::Image>(root, "Tran_Game/panel/Img_taskIcon" + std::to_string(i));
    }
    Txt_Score = childOf<engine::Text>(root, "Tran_Game/panel/Txt_Score");
    btn_task0 = childOf<engine::Button>(root, "Tran_Game/panel/funbutton/btn_task0");
    btn_task1 = childOf<engine::Button>(root, "Tran_Game/panel/funbutton/btn_task1");
    Tran_tips = objectOf(root, "Tran_Game/Tran_tips");
    Txt_Tips = childOf<engine::Text>(root, "Tran_Game/Tran_tips/Txt_Tips");
    Tran_Begin = objectOf(root, "Tran_Begin");
    Tran_win = objectOf(root, "Tran_win");
    beginGameBtn = childOf<engine::Button>(root, "Tran_Begin/Button");
    userAgreementRoot = objectOf(root, "Tran_Begin/Tips");
    userOkBtn = childOf<engine::Button>(root, "Tran_Begin/Tips/YES");
    userNoBtn = childOf<engine::Button>(root, "Tran_Begin/Tips/NO");
}

void Page_Game::wireButtons() {
    const engine::Weak<Page_Game> self(this);
    auto wire = [this](const engine::Weak<engine::Button>& button, std::function<void()> action) {
        if (button) {
            m_clicks.push_back(button->onClick().connect(std::move(action)));
        }
    };
    wire(btn_task0, [self] {
        if (self) {
            self->OnMyClick();
        }
    });
    wire(btn_task1, [self] {
        if (self) {
            self->OnMyClick1();
        }
    });
    wire(beginGameBtn, [self] {
        if (self) {
            self->BeginGame();
        }
    });
    wire(userOkBtn, [self] {
        if (self) {
            setActive(self->userAgreementRoot, false);
            setActive(self->beginGameBtn, true);
            self->focus(self->beginGameBtn.get());
        }
    });
    wire(userNoBtn, [self] {
        if (self && self->host() != nullptr) {
            self->host()->quit();
        }
    });
}

void Page_Game::OnLoadedUIObj() {
    const engine::Weak<Page_Game> self(this);
    GameConst::UpdateSkinEvent = [self] {
        if (self) {
            self->drawCells();
            self->drawTaskIcons();
        }
    };
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            boardImg[row][column] = Img_icon[row * kSide + column];
        }
    }
    taskTxts = Txt_task;
    taskBtn = {btn_task0, btn_task1};
    taskIcons = Img_taskIcon;
    setActive(Tran_Game, false);
}

void Page_Game::refresh() {
    if (!bShowUILoaded()) {
        m_refreshPending = true;
        return;
    }
    if (GameConst::IsLogin) {
        if (!GameMain::reset_game) {
            reset_game();
            return;
        }
        GameMain::reset_game = false;
        setActive(Tran_Game, false);
        showTitle();
        return;
    }
    startChannelLogin();
}

void Page_Game::showTitle() {
    if (Tran_Begin) {
        if (auto* animator = Tran_Begin->getComponent<engine::Animator>()) {
            animator->setTrigger("begin");
        }
    }
    setActive(Tran_Begin, true);
    if (beginGameBtn && beginGameBtn->sceneObject().activeSelf()) {
        focus(beginGameBtn.get());
    }
}

void Page_Game::OnAutoRelease() {
    OnRelease();
    Tran_Game = {};
    Img_icon = {};
    Txt_task = {};
    Txt_Score = {};
    Img_taskIcon = {};
    Tran_tips = {};
    Txt_Tips = {};
    Tran_Begin = {};
    Tran_win = {};
}

void Page_Game::OnRelease() {}

void Page_Game::BeginGame() {
    if (Tran_Begin) {
        if (auto* animator = Tran_Begin->getComponent<engine::Animator>()) {
            animator->setTrigger("begin");
        }
    }
    const engine::Weak<Page_Game> self(this);
    Util::DelayCall(kBeginDelay, [self] {
        if (!self) {
            return;
        }
        setActive(self->Tran_Begin, false);
        setActive(self->Tran_Game, true);
        // The hidden Begin button keeps no focus, so OK on a remote presses nothing by chance.
        if (engine::EventDispatcher* dispatcher = UIManager::eventSystem.get()) {
            dispatcher->setSelected(nullptr);
        }
        self->reset_game();
    });
}

void Page_Game::OnMyClick() {
    UIManager::openUI(kExitPage);
}

void Page_Game::OnMyClick1() {
    engine::Log::info("点击设置");
    UIManager::openUI(kSettingsPage);
}

// ---- remote focus ----------------------------------------------------------------------------

void Page_Game::focus(engine::Button* button) {
    if (button == nullptr) {
        return;
    }
    if (engine::EventDispatcher* dispatcher = UIManager::eventSystem.get()) {
        dispatcher->setSelected(&button->sceneObject());
    }
}

// ============================================================================================
// Channel login
// ============================================================================================

void Page_Game::startChannelLogin() {
    ChannelSdkManager* channel = ChannelSdkManager::Instance.get();
    if (channel == nullptr) {
        engine::Log::error("Page_Game: no channel adapter is running, so nobody can log in");
        return;
    }
    channel->OnInit();
    channel->SDK()->login();
    const engine::Weak<Page_Game> self(this);
    channel->OnLoginSuccessEvent = [self](const ChannelUser& user) {
        if (self) {
            self->onLoginSuccess(user);
        }
    };
    channel->OnLoginFailedEvent = [self](const ChannelError& error) {
        if (self) {
            self->onLoginFailed(error);
        }
    };
    channel->OnLogoutEvent = [self] {
        if (self) {
            self->onLogout();
        }
    };
    channel->OnSwitchAccountEvent = [self] {
        if (self) {
            self->onSwitchAccount();
        }
    };
}

// The channel's token is a secret and stays out of the log.
void Page_Game::onLoginSuccess(const ChannelUser& user) {
    GameConst::IsLogin = true;
    engine::Log::info("onLoginSuccess --> UID:" + user.userId + " UserName:" + user.userName);
    setActive(userAgreementRoot, true);
    focus(userOkBtn.get());
}

void Page_Game::onLoginFailed(const ChannelError& error) {
    engine::Log::error("onLoginFailed -- > " + error.errorText);
    if (ChannelSdkManager* channel = ChannelSdkManager::Instance.get(); channel && channel->SDK()) {
        channel->SDK()->login();
    }
}

void Page_Game::onLogout() {
    if (Tran_Begin && !Tran_Begin->activeSelf()) {
        UIManager::closeUIInRoot(kResultPage);
        UIManager::closeUIInRoot(kExitPage);
        UIManager::closeUIInRoot(kSettingsPage);
        GameConst::Passed = true;
        stopAllTasks();
        setActive(Tran_Game, false);
        showTitle();
    }
    setActive(beginGameBtn, false);
    if (ChannelSdkManager* channel = ChannelSdkManager::Instance.get(); channel && channel->SDK()) {
        channel->SDK()->login();
    }
}

void Page_Game::onSwitchAccount() {
    engine::Log::info("----------->>OnSwitchAccountEvent");
    GameConst::IsLogin = true;
    setActive(userAgreementRoot, true);
    focus(userOkBtn.get());
}

// ============================================================================================
// Swipes, redraw, end of a game
// ============================================================================================

void Page_Game::onGuiEvent(const engine::GuiEvent& event) {
    if (GameConst::Passed) {
        return;
    }
    if (event.type == engine::GuiEvent::Type::PointerDown) {
        touchFirst = event.position;
    } else if (event.type == engine::GuiEvent::Type::PointerUp) {
        onSwipeRelease(event.position);
    }
}

// The tests are not symmetric on purpose: they are the game's rules for what a drag means.
void Page_Game::onSwipeRelease(engine::Vec2 position) {
    touchSecond = position;
    const float dx = touchFirst.x - touchSecond.x;
    const float dy = touchFirst.y - touchSecond.y;
    const float d = SlidingDistance;
    slideVector direction = slideVector::nullVector;
    if (dx > dy + d && dy > -dx - d) {
        direction = slideVector::left;
    } else if (dy > dx + d) {
        if (dy < -dx - d) {
            direction = slideVector::right;
        } else if (dy - d > -dx) {
            direction = slideVector::up;
        }
    } else if (dx > dy + d && dy < -dx - d) {
        direction = slideVector::down;
    }
    if (direction != slideVector::nullVector) {
        runMove(direction);
    }
    touchFirst = touchSecond;
}

void Page_Game::runMove(slideVector direction) {
    switch (direction) {
        case slideVector::left:
            toLeft();
            break;
        case slideVector::right:
            toRight();
            break;
        case slideVector::up:
            toUp();
            break;
        case slideVector::down:
            toBottom();
            break;
        case slideVector::nullVector:
            return;
    }
    GameTrace::swipe(directionName(direction), board, score);
    refresh_show();
    currentVector = direction;
}

void Page_Game::popCell(int row, int column) {
    engine::Image* image = boardImg[row][column].get();
    engine::TweenStage* tweens = engine::stageOf<engine::TweenStage>(host());
    if (image == nullptr || tweens == nullptr) {
        return;
    }
    engine::SceneObject& cell = image->sceneObject();
    if (m_movingRight) {
        cell.transform().setLocalScale({1, 1, 1});
    }
    tweens->scaleTo(cell, {kPopScale, kPopScale, 1}, kPopSeconds)
        .setLoops(2, engine::LoopMode::Yoyo);
}

void Page_Game::drawCells() {
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            engine::Image* image = boardImg[row][column].get();
            if (image == nullptr) {
                continue;
            }
            const int value = board[row][column];
            if (value != 0) {
                image->setColor({1, 1, 1, 1});
                UISystem::LoadSpriteManager::setImageSprite(
                    image,
                    std::string(LoadAssetpathName::SpriteObj) + GameConst::GetSpriteIcon(value),
                    true);
            } else {
                image->setColor({1, 1, 1, 0});
            }
        }
    }
}

void Page_Game::refresh_show() {
    if (!bShowUILoaded()) {
        return;
    }
    drawCells();
    if (Txt_Score) {
        Txt_Score->setText(std::to_string(score));
    }
    if (get_null_count() != 0) {
        playSound("move.wav");
        return;
    }
    check_game_over();
    if (GameMain::if_game_over) {
        playSound("loss.wav");
        gameOver();
    }
}

void Page_Game::refreshDisplay() {
    refresh_show();
}

void Page_Game::gameOver() {
    GameConst::Passed = true;
    GameTrace::event("game over score " + std::to_string(score));
    if (UIManager::openUI(kResultPage)) {
        UIManager::setUIDoFunc(kResultPage, "setData", std::any(score));
    }
    stopAllTasks();
}

void Page_Game::playSound(const char* file) {
    if (MusicManager* music = UIManager::musicManager.get()) {
        music->PlaySound(file, 1, 0);
    }
}

void Page_Game::hideWinAndTalk() {
    setActive(Tran_win, false);
    setActive(Tran_tips, false);
}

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
        const int pick = m_talkRandom.range(0, static_cast<int>(untried.size()));
        const int id = untried[pick];
        untried.erase(untried.begin() + pick);
        const DataCfg::TaskDataConfig* task = table.GetItemByID(static_cast<uint32_t>(id));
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

void Page_Game::drawTaskIcons() {
    for (size_t slot = 0; slot < taskList.size() && slot < kTaskSlots; ++slot) {
        UISystem::LoadSpriteManager::setImageSprite(
            taskIcons[slot].get(),
            std::string(LoadAssetpathName::SpriteObj) +
                GameConst::GetSpriteIcon(taskList[slot].targetlevel()),
            false);
    }
}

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
    if (count == needed) {
        playSound("taskOver.wav");
    }
}

void Page_Game::checkGradeTalk(int addGrade) {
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

void Page_Game::checkScoreEnd(int addScore) {
    if (addScore == 2048) {
        showWin();
    } else if (addScore == 4096) {
        GameMain::if_game_over = true;
        gameOver();
    }
}

void Page_Game::showWin() {
    setActive(Tran_win, true);
    GameMain::if_game_over = true;
    playSound("win.wav");
    GameTrace::event("banner shown");
    const engine::Weak<Page_Game> self(this);
    Util::DelayCall(kBannerSeconds, [self] {
        GameMain::if_game_over = false;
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
    startTask(changeTalk());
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
