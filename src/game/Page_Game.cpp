#include "game/Page_Game.h"

#include <algorithm>
#include <any>
#include <string>

#include "audio/AudioCenter.h"
#include "audio/MusicManager.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LoadAssetpathName.h"
#include "core/util/Util.h"
#include "engine/base/Assert.h"
#include "engine/log/Log.h"
#include "engine/runtime/TweenStage.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTrace.h"
#include "game/Page_GameParts.h"
#include "resources/LoadSpriteManager.h"
#include "ui/UIManager.h"

using Page_GameParts::kExitPage;
using Page_GameParts::kResultPage;
using Page_GameParts::kSettingsPage;
using Page_GameParts::setActive;

// ============================================================================================
// Page: children, buttons, opening
// ============================================================================================

namespace {

constexpr int kCellCount = Page_Game::kSide * Page_Game::kSide;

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
constexpr float kBannerSeconds = 2;
/// The best score's colour while the score in play is above the stored one.
constexpr engine::Color kBestBeatenColor{0.18f, 0.77f, 0.71f, 1};

/// What the page finds below its visual.
const RequiredNodes& pageNodes() {
    static const RequiredNodes nodes =
        RequiredNodes()
            .add("Tran_Game")
            .addNumbered<engine::Image>("Tran_Game/gameRoot/Img_icon", kCellCount)
            .addNumbered<engine::Text>("Tran_Game/panel/Txt_task", GameTasks::kSlots)
            .addNumbered<engine::Image>("Tran_Game/panel/Img_taskIcon", GameTasks::kSlots)
            .add<engine::Text>("Tran_Game/panel/Txt_Score")
            .add<engine::Button>("Tran_Game/panel/funbutton/btn_task0")
            .add<engine::Button>("Tran_Game/panel/funbutton/btn_task1")
            .add("Tran_Game/Tran_tips")
            .add<engine::Text>("Tran_Game/Tran_tips/Txt_Tips")
            .add("Tran_Begin")
            .add("Tran_win")
            .add<engine::Button>("Tran_Begin/Button")
            .add("Tran_Begin/Tips")
            .add<engine::Button>("Tran_Begin/Tips/YES")
            .add<engine::Button>("Tran_Begin/Tips/NO");
    return nodes;
}

// Found through the page's list of required nodes, which every template is checked against
// when it arrives; the page still says what it misses on a visual that was not checked.
template <class T>
engine::Weak<T> childOf(const engine::SceneObject* root, const std::string& path) {
    T* found = pageNodes().control<T>(root, path);
    if (found == nullptr) {
        engine::Log::error("Page_Game: the template has no " + path);
    }
    return engine::Weak<T>(found);
}

engine::Weak<engine::SceneObject> objectOf(const engine::SceneObject* root,
                                           const std::string& path) {
    engine::SceneObject* found = pageNodes().object(root, path);
    if (found == nullptr) {
        engine::Log::error("Page_Game: the template has no " + path);
    }
    return engine::Weak<engine::SceneObject>(found);
}

}  // namespace

const RequiredNodes& Page_Game::requiredNodes() const {
    return pageNodes();
}

void Page_Game::awake() {
    // A run with --seed replays the same tiles, tasks and talk.
    if (!m_randomSeeded) {
        // One draw from the host seeds both the tile and the talk generator. A seed set before
        // awake is kept.
        seedRandom(static_cast<uint64_t>(host()->random().nextInt()));
    }
}

void Page_Game::OnAutoLoadedUIObj() {
    findChildren();
    wireButtons();
    setActive(userAgreementRoot, false);
    setActive(loginFailedRoot, false);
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
        boardImg[i / kSide][i % kSide] =
            childOf<engine::Image>(root, "Tran_Game/gameRoot/Img_icon" + std::to_string(i));
    }
    for (int i = 0; i < GameTasks::kSlots; ++i) {
        taskTxts[i] = childOf<engine::Text>(root, "Tran_Game/panel/Txt_task" + std::to_string(i));
        taskIcons[i] =
            childOf<engine::Image>(root, "Tran_Game/panel/Img_taskIcon" + std::to_string(i));
    }
    Txt_Score = childOf<engine::Text>(root, "Tran_Game/panel/Txt_Score");
    // The best score's places are the page's own additions; a template may leave them out.
    Txt_Mark =
        engine::Weak<engine::Text>(Util::Get<engine::Text>(root, "Tran_Game/panel/Txt_Mark"));
    Txt_Best = engine::Weak<engine::Text>(Util::Get<engine::Text>(root, "Tran_Begin/Txt_Best"));
    Tran_BestNew = Util::Child(root, "Tran_Game/panel/Tran_BestNew");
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
    // The login failure notice is the page's own addition; without it the failed login is
    // tried again at the longest delay, with no question to the player.
    loginFailedRoot = Util::Child(root, "Tran_Begin/LoginFailed");
    loginRetryBtn = Util::Get<engine::Button>(root, "Tran_Begin/LoginFailed/Retry");
}

void Page_Game::wireButtons() {
    auto wire = [this](const engine::Weak<engine::Button>& button, void (Page_Game::*action)()) {
        if (button) {
            button->onClick().connect(this, action);
        }
    };
    wire(btn_task0, &Page_Game::OnMyClick);
    wire(btn_task1, &Page_Game::OnMyClick1);
    wire(beginGameBtn, &Page_Game::BeginGame);
    wire(userOkBtn, &Page_Game::acceptAgreement);
    wire(userNoBtn, &Page_Game::declineAgreement);
    wire(loginRetryBtn, &Page_Game::retryLogin);
}

void Page_Game::acceptAgreement() {
    m_beginPressed = false;
    UIManager::showDialog(userAgreementRoot.get(), false);
    setActive(beginGameBtn, true);
    focus(beginGameBtn.get());
}

void Page_Game::declineAgreement() {
    if (host() != nullptr) {
        host()->quit();
    }
}

void Page_Game::OnLoadedUIObj() {
    const engine::Weak<Page_Game> self(this);
    GameConst::UpdateSkinEvent() = [self] {
        if (self) {
            self->drawCells();
            self->m_tasks.drawTaskIcons();
        }
    };
    std::array<std::array<engine::Weak<engine::SceneObject>, kSide>, kSide> backdrops;
    for (int i = 0; i < kCellCount; ++i) {
        backdrops[i / kSide][i % kSide] = engine::Weak<engine::SceneObject>(
            Util::Child(mUIShowObj.get(), "Tran_Game/gameRoot/Cells/Cell" + std::to_string(i)));
    }
    m_scoreFloat.attach(Util::Get<engine::Text>(mUIShowObj.get(), "Tran_Game/panel/Txt_ScoreGain"));
    if (Txt_Mark) {
        m_bestColor = Txt_Mark->color();
    }
    m_motion.attach(Util::Child(mUIShowObj.get(), "Tran_Game/gameRoot"), boardImg, backdrops);
    setActive(Tran_Game, false);
}

void Page_Game::refresh() {
    if (!bShowUILoaded()) {
        m_refreshPending = true;
        return;
    }
    if (GameConst::IsLogin()) {
        if (!GameMain::reset_game()) {
            reset_game();
            focusPanel();
            return;
        }
        GameMain::reset_game() = false;
        setActive(Tran_Game, false);
        showTitle();
        return;
    }
    m_login.start();
}

void Page_Game::showBestScore() {
    engine::Host* host = this->host();
    m_storedBest = host != nullptr ? host->settings().getInt("Mark", 0) : 0;
    if (Txt_Best) {
        Txt_Best->setText("最高分 " + std::to_string(m_storedBest));
    }
    showBestInPlay();
}

void Page_Game::showBestInPlay() {
    // A best that stayed below the score in play would read as if the game were not counted;
    // the store itself is written only when the game ends.
    const bool beaten = score > m_storedBest;
    if (Txt_Mark) {
        Txt_Mark->setText(std::to_string(beaten ? score : m_storedBest));
        Txt_Mark->setColor(beaten ? kBestBeatenColor : m_bestColor);
    }
    setActive(Tran_BestNew, beaten);
}

Page_Game::GameSummary Page_Game::gameSummary() const {
    GameSummary summary;
    for (const auto& row : board) {
        for (int value : row) {
            summary.largestTile = std::max(summary.largestTile, value);
        }
    }
    summary.moves = m_moves;
    summary.seconds = (m_gameEnded ? m_gameEndTime : gameTime()) - m_gameStartTime;
    return summary;
}

bool Page_Game::boardMoving() const {
    return m_motion.running();
}

double Page_Game::gameTime() const {
    const engine::Host* host = this->host();
    return host != nullptr ? host->clock().gameTime : 0;
}

bool Page_Game::coveredByAnotherPage() const {
    const UIBase* top = UIManager::mCurOpenUI().get();
    // The page manager goes on naming the last page closed when no page is open any more.
    return top != nullptr && top != this && top->sceneObject().activeSelf();
}

bool Page_Game::boardInPlay() const {
    if (coveredByAnotherPage()) {
        return false;
    }
    // Without a template there is no title screen: the board is all there is.
    const bool gameViewShown = !bShowUILoaded() || (Tran_Game && Tran_Game->activeSelf());
    return gameViewShown && !m_gameEnded;
}

void Page_Game::showTitle() {
    m_beginPressed = false;
    showBestScore();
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
    boardImg = {};
    taskTxts = {};
    Txt_Score = {};
    Txt_Mark = {};
    Txt_Best = {};
    Tran_BestNew = {};
    taskIcons = {};
    Tran_tips = {};
    Txt_Tips = {};
    Tran_Begin = {};
    Tran_win = {};
}

void Page_Game::OnRelease() {}

void Page_Game::BeginGame() {
    // A second press before the game view shows (a double click, OK on the still focused
    // button) would begin a second game over the first.
    if (m_beginPressed) {
        return;
    }
    m_beginPressed = true;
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
        // The hidden Begin button keeps no focus; the board's own buttons take it, so a
        // remote always shows where OK acts (the arrows never move tiles).
        self->focusPanel();
        self->reset_game();
    });
}

void Page_Game::retryLogin() {
    m_login.request();
}

void Page_Game::loggedIn() {
    GameConst::IsLogin() = true;
    UIManager::showDialog(userAgreementRoot.get(), true);
    focus(userOkBtn.get());
}

void Page_Game::leaveForLogin() {
    if (Tran_Begin && !Tran_Begin->activeSelf()) {
        UIManager::closeUIInRoot(kResultPage);
        UIManager::closeUIInRoot(kExitPage);
        UIManager::closeUIInRoot(kSettingsPage);
        GameConst::Passed() = true;
        stopAllTasks();
        setActive(Tran_Game, false);
        showTitle();
    }
    setActive(beginGameBtn, false);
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
    if (engine::EventDispatcher* dispatcher = UIManager::eventSystem().get()) {
        dispatcher->setSelected(&button->sceneObject());
    }
}

void Page_Game::focusPanel() {
    engine::EventDispatcher* dispatcher = UIManager::eventSystem().get();
    if (dispatcher == nullptr || !sceneObject().activeInHierarchy()) {
        return;
    }
    engine::SceneObject* held = dispatcher->selected();
    for (const engine::Weak<engine::Button>* button : {&btn_task0, &btn_task1}) {
        if (*button && held == &(*button)->sceneObject() && held->activeInHierarchy()) {
            return;
        }
    }
    dispatcher->setSelected(nullptr);
    focus(btn_task0.get());
}

// ============================================================================================
// Swipes, redraw, end of a game
// ============================================================================================

void Page_Game::onGuiEvent(const engine::GuiEvent& event) {
    // Without its visual no game has started (the page was opened without a template that
    // loaded): a swipe would move tiles nobody can see.
    if (GameConst::Passed() || !bShowUILoaded()) {
        return;
    }
    if (event.type == engine::GuiEvent::Type::PointerDown) {
        m_swipes.press(event.position);
    } else if (event.type == engine::GuiEvent::Type::PointerUp) {
        const slideVector direction = m_swipes.release(event.position);
        if (direction != slideVector::nullVector) {
            runMove(direction);
        }
    }
}

void Page_Game::runMove(slideVector direction) {
    // A move during an animation finishes it first: the new one starts from tiles at rest.
    m_motion.capture(board);
    const int scoreBefore = score;
    const Board before = board;
    // Counted before it is made: a move that ends the game (a 4096) reports the game's
    // summary from within. One that changed nothing is taken back below.
    ++m_moves;
    m_moveTopMerge = 0;
    BoardMotion::Toward toward = BoardMotion::Toward::left;
    switch (direction) {
        case slideVector::left:
            toLeft();
            break;
        case slideVector::right:
            toRight();
            toward = BoardMotion::Toward::right;
            break;
        case slideVector::up:
            toUp();
            toward = BoardMotion::Toward::up;
            break;
        case slideVector::down:
            toBottom();
            toward = BoardMotion::Toward::down;
            break;
        case slideVector::nullVector:
            --m_moves;
            return;
    }
    if (board == before) {
        --m_moves;
    }
    GameTrace::swipe(directionName(direction), board, score);
    refresh_show();
    if (m_moveTopMerge > 0) {
        playSound(AudioCenter::MergeAccent(m_moveTopMerge).c_str());
    }
    m_motion.play(board, toward);
    m_scoreFloat.show(score - scoreBefore);
    currentVector = direction;
}

void Page_Game::popCell(int row, int column) {
    engine::Image* image = boardImg[row][column].get();
    engine::TweenStage* tweens = engine::stageOf<engine::TweenStage>(host());
    // The model also merges on a page without a template; the pop is then left out and the merge
    // goes on.
    if (image == nullptr || tweens == nullptr) {
        return;
    }
    engine::SceneObject& cell = image->sceneObject();
    if (m_movingRight) {
        cell.transform().setLocalScale({1, 1, 1});
    }
    // Two yoyo loops go up to 1.3 and back, so the pop takes 0.02 s and ends at the scale it
    // started from.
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
            // An empty cell keeps its image object and sprite and only turns transparent. A filled
            // cell must therefore restore the alpha, or a tile entering a formerly empty cell
            // would stay invisible.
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
    showBestInPlay();
    if (get_null_count() != 0) {
        playSound("move.wav");
        return;
    }
    if (m_gameEnded) {
        // A 4096 made in this move has ended the game already: it ends as a win, not a loss.
        return;
    }
    check_game_over();
    if (GameMain::if_game_over()) {
        playSound("loss.wav");
        gameOver();
    }
}

void Page_Game::refreshDisplay() {
    // reset_game can run while the last move is still animating, so motion and score float are
    // settled before the redraw.
    m_motion.snap();
    m_scoreFloat.snap();
    showBestScore();
    // A new game has two tiles and 14 empty cells, so this plays the move sound and skips the
    // lost-game test.
    refresh_show();
}

void Page_Game::gameOver() {
    GameConst::Passed() = true;
    if (m_gameEnded) {
        return;
    }
    m_gameEnded = true;
    m_gameEndTime = gameTime();
    GameTrace::event("game over score " + std::to_string(score));
    if (UIManager::openUI(kResultPage)) {
        UIManager::setUIDoFunc(kResultPage, "setData", std::any(score));
    }
    stopAllTasks();
}

void Page_Game::playSound(const char* file) {
    if (MusicManager* music = UIManager::musicManager().get()) {
        music->PlaySound(file, 1, 0);
    }
}

// reset_game calls this before it deals the new board, since the last game's banner or bubble may
// still be showing.
void Page_Game::hideWinAndTalk() {
    setActive(Tran_win, false);
    setActive(Tran_tips, false);
}

// ============================================================================================
// Slide moves
// ============================================================================================

// The rules work out the move on their own copy of the position; the page then plays it back
// tile by tile on its own board, so that the merge hooks see the score and the cells as they
// stand at each merge, and the new tile is drawn only once every merge has been shown.

void Page_Game::toLeft() {
    slide(BoardModel::Direction::left);
}

void Page_Game::toRight() {
    m_movingRight = true;
    slide(BoardModel::Direction::right);
    m_movingRight = false;
}

void Page_Game::toUp() {
    slide(BoardModel::Direction::up);
}

void Page_Game::toBottom() {
    slide(BoardModel::Direction::down);
}

void Page_Game::slide(BoardModel::Direction direction) {
    BoardModel rules(board, addRandom);
    const BoardModel::MoveResult result = rules.slide(direction);
    for (const BoardModel::Step& step : result.steps) {
        applyStep(step);
    }
    add_rand_num();
}

void Page_Game::applyStep(const BoardModel::Step& step) {
    int& target = board[step.to.row][step.to.column];
    if (step.merged) {
        const int merged = step.value;
        m_moveTopMerge = std::max(m_moveTopMerge, merged);
        popCell(step.to.row, step.to.column);
        checkTask(merged);
        checkGradeTalk(merged);
        score += merged;
        target = merged;
        checkScoreEnd(merged);
    } else {
        target = step.value;
    }
    board[step.from.row][step.from.column] = 0;
    addRandom = true;
}

// ============================================================================================
// New tiles, end test, new game
// ============================================================================================

void Page_Game::add_rand_num() {
    BoardModel rules(board, addRandom);
    rules.placeNewTile(tileDraw());
    board = rules.board();
    addRandom = rules.tileDue();
}

int Page_Game::get_null_count() const {
    return BoardModel(board).emptyCount();
}

void Page_Game::check_game_over() {
    GameMain::if_game_over() = !BoardModel(board).hasEqualNeighbours();
}

void Page_Game::reset_game() {
    m_gameEnded = false;
    // A game that begins under a covering page (Back pressed while it was on its way) waits
    // there, locked, until that page hands the board back.
    GameConst::Passed() = !boardInPlay();
    score = 0;
    m_tasks.forgetGame();
    GameMain::if_game_over() = false;
    addRandom = true;
    m_moves = 0;
    m_gameStartTime = gameTime();
    hideWinAndTalk();

    BoardModel rules;
    rules.startGame(tileDraw());
    board = rules.board();
    addRandom = rules.tileDue();

    refreshDisplay();
    chooseTasks();
    startTalk();
}

// ============================================================================================
// Random source
// ============================================================================================

void Page_Game::seedRandom(uint64_t seed) {
    m_random.reseed(seed);
    m_tasks.seed(seed ^ 0x9E3779B97F4A7C15ull);
    m_randomSeeded = true;
}

int Page_Game::drawRandom() {
    return m_random.nextInt();
}

BoardModel::Draw Page_Game::tileDraw() {
    return [this] {
        const int value = drawRandom();
        // The rules take any integer, but a negative one means a broken source.
        ENGINE_ASSERT(value >= 0, "random draws are non-negative");
        return value;
    };
}

// ============================================================================================
// Tasks, talk and score goals
// ============================================================================================

void Page_Game::chooseTasks() {
    m_tasks.reset_Task();
}

void Page_Game::reset_Task() {
    m_tasks.reset_Task();
}

void Page_Game::startTalk() {
    m_tasks.startTalk();
}

void Page_Game::showTalk() {
    m_tasks.showTalk();
}

void Page_Game::checkTask(int addScore) {
    const GameTasks::Progress progress = m_tasks.countMerge(addScore);
    score += progress.bonus;
    if (progress.completedNow) {
        playSound("taskOver.wav");
    }
}

void Page_Game::checkGradeTalk(int addGrade) {
    m_tasks.checkGradeTalk(addGrade);
}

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
        GameMain::if_game_over() = false;
        if (self) {
            setActive(self->Tran_win, false);
            GameTrace::event("banner hidden");
        }
    });
}
