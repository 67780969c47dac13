/*
 * Shows the result of a finished game, stores a new best score and counts the game in the player's
 * history. The score comes in through setData(), the visual through OnAutoLoadedUIObj(), in either
 * order: both run setUI(), newCord() and showGame(), which do nothing while m_Mark is -1. The look
 * follows its own path: conceal() hides the card and the backdrop, update() waits for the board to
 * come to rest, and comeIn() starts the transition that finishEntrance() ends. Closing the page
 * resets the score and both flags for the next game.
 */
#include "game/Page_End.h"

#include <cstdio>
#include <string>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/util/Util.h"
#include "engine/runtime/TweenStage.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/BoardHandover.h"
#include "game/Page_Game.h"
#include "game/PlayerHistory.h"
#include "game/RemoteFocus.h"
#include "ui/UIManager.h"

namespace {

/// The settings-store key of the best score.
constexpr const char* kBestScoreKey = "Mark";

engine::SettingsStore* settingsStore(const engine::Component& page) {
    // Null while the page has no host; callers then go on without stored values.
    engine::Host* host = page.host();
    return host != nullptr ? &host->settings() : nullptr;
}

/// What the page finds below its visual.
const RequiredNodes& pageNodes() {
    static const RequiredNodes nodes = RequiredNodes()
                                           .add<engine::Text>("bg/Txt_Mark")
                                           .add("bg/Tran_newCord")
                                           .add<engine::Text>("bg/Txt_MaxCombo")
                                           .add<engine::Text>("bg/Txt_History")
                                           .add<engine::Button>("bg/Btn_Continue")
                                           .add<engine::Button>("bg/Btn_Exit");
    return nodes;
}

void showText(const engine::Weak<engine::Text>& text, const std::string& shown) {
    if (engine::Text* target = text.get()) {
        target->setText(shown);
    }
}

/// A game's time as a player reads it: "0:42", "12:05", "1:02:03".
std::string playTime(double seconds) {
    // Fractions are cut off and negative times count as 0. For example, 3723.9 s gives 3723: 1
    // hour, 62 % 60 = 2 minutes and 3 seconds, so "1:02:03".
    const long total = seconds > 0 ? static_cast<long>(seconds) : 0;
    const long hours = total / 3600;
    const long minutes = total / 60 % 60;
    const long rest = total % 60;
    char text[32];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", hours, minutes, rest);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", minutes, rest);
    }
    return text;
}

/// Grows past its end a little and settles back: the card lands rather than stops.
float overshoot(float t) {
    // The curve gives 0 at t = 0 and 1 at t = 1, with about 1.09 at t = 0.5 and a peak near 1.1
    // shortly after.
    constexpr float kPull = 1.7f;
    const float u = t - 1;
    return 1 + (kPull + 1) * u * u * u + kPull * u * u;
}

engine::Image* imageOf(const engine::Weak<engine::SceneObject>& object) {
    return object ? object->getComponent<engine::Image>() : nullptr;
}

}  // namespace

const UIHandlerTable& Page_End::uiHandlers() const {
    // The name must match the one Page_Game::gameOver() sends the score under.
    static const UIHandlerTable table = UIHandlerTable().add("setData", &Page_End::setData);
    return table;
}

const RequiredNodes& Page_End::requiredNodes() const {
    return pageNodes();
}

void Page_End::OnAutoLoadedUIObj() {
    GameConst::Passed() = true;
    // Must run before conceal(): it notes the backdrop's own alpha, which conceal() sets to 0. The
    // other way round, 0 would be kept as the full shade and the backdrop would stay invisible.
    findChildren();
    // Opened before its template had arrived: the game's end may still be on the board.
    if (sceneObject().activeInHierarchy()) {
        conceal();
    }
    OnLoadedUIObj();
}

void Page_End::findChildren() {
    engine::SceneObject* visual = mUIShowObj.get();
    Txt_Mark = pageNodes().control<engine::Text>(visual, "bg/Txt_Mark");
    Tran_newCord = pageNodes().object(visual, "bg/Tran_newCord");
    Txt_MaxCombo = pageNodes().control<engine::Text>(visual, "bg/Txt_MaxCombo");
    Txt_History = pageNodes().control<engine::Text>(visual, "bg/Txt_History");
    Btn_Continue = pageNodes().control<engine::Button>(visual, "bg/Btn_Continue");
    Btn_Exit = pageNodes().control<engine::Button>(visual, "bg/Btn_Exit");
    // The summary and the history are the page's own additions; a template may leave them out.
    Txt_MaxTile = Util::Get<engine::Text>(visual, "bg/Txt_MaxTile");
    Txt_Moves = Util::Get<engine::Text>(visual, "bg/Txt_Moves");
    Txt_Time = Util::Get<engine::Text>(visual, "bg/Txt_Time");
    Txt_Played = Util::Get<engine::Text>(visual, "bg/Txt_Played");
    Txt_BestTile = Util::Get<engine::Text>(visual, "bg/Txt_BestTile");
    m_backdrop = Util::Child(visual, "Mask");
    m_card = Util::Child(visual, "bg");
    if (engine::Image* backdrop = imageOf(m_backdrop)) {
        m_backdropAlpha = backdrop->color().a;
    }
}

void Page_End::OnLoadedUIObj() {
    if (engine::Button* button = Btn_Continue.get()) {
        m_continueClick = button->onClick().connect([this] { OnContinue(); });
    }
    if (engine::Button* button = Btn_Exit.get()) {
        m_backClick = button->onClick().connect([this] { OnBack(); });
    }
    setUI();
    newCord();
    showGame();
}

void Page_End::refresh() {
    // Page_Game::onGuiEvent() drops pointer events while this flag is set, so no swipe moves the
    // finished board.
    GameConst::Passed() = true;
}

void Page_End::update() {
    if (m_Mark != -1) {
        RemoteFocus::keep(Btn_Continue.get());
    }
    // Asked on each update; comeIn() clears the flag, so one showing starts one entrance.
    if (m_waitingToShow && !boardStillMoving()) {
        comeIn();
    }
}

bool Page_End::inSight() const {
    if (m_waitingToShow || !m_card) {
        return false;
    }
    const engine::Image* backdrop = imageOf(m_backdrop);
    // Exact comparison works because finishEntrance() writes these very values. The scale alone
    // would not do: it passes 1 on its way to the overshoot, while the backdrop is still fading
    // in.
    return m_card->transform().localScale().x == 1 &&
           (backdrop == nullptr || backdrop->color().a == m_backdropAlpha);
}

bool Page_End::boardStillMoving() const {
    const Page_Game* game = UIManager::_getUIUnderRoot<Page_Game>();
    return game != nullptr && game->boardMoving();
}

void Page_End::onEnable() {
    // Without a template there is nothing to hide yet; OnAutoLoadedUIObj() does it on arrival.
    if (bShowUILoaded()) {
        conceal();
    }
}

// The page is open and takes clicks and keys as before; only its look waits. A card at no
// size is hit by no pointer, and the backdrop still keeps pointers off the board.
void Page_End::conceal() {
    engine::TweenStage* tweens = engine::stageOf<engine::TweenStage>(host());
    // An entrance still running would go on writing the scale and the alpha over the hidden state
    // set below.
    if (tweens != nullptr) {
        if (m_card) {
            tweens->kill(*m_card);
        }
        if (m_backdrop) {
            tweens->kill(*m_backdrop);
        }
    }
    if (m_card) {
        m_card->transform().setLocalScale({0, 0, 1});
    }
    if (engine::Image* backdrop = imageOf(m_backdrop)) {
        engine::Color color = backdrop->color();
        color.a = 0;
        backdrop->setColor(color);
    }
    m_waitingToShow = true;
}

void Page_End::comeIn() {
    m_waitingToShow = false;
    engine::TweenStage* tweens = engine::stageOf<engine::TweenStage>(host());
    engine::SceneObject* card = m_card.get();
    // Without a tween stage the page takes its final look at once instead of staying hidden.
    if (tweens == nullptr || card == nullptr) {
        finishEntrance();
        return;
    }
    // The tween belongs to the card, so the backdrop is held weakly and looked up at each step.
    const engine::Weak<engine::SceneObject> backdropObject = m_backdrop;
    const float backdropAlpha = m_backdropAlpha;
    tweens
        ->custom(*card, kEntranceSeconds,
                 [card, backdropObject, backdropAlpha](float t) {
                     // Runs from 0.82 at t = 0 through about 1.016 at t = 0.5 (0.82 + 0.18 *
                     // 1.0875) to 1 at t = 1. The backdrop's alpha follows t itself, so it does
                     // not overshoot.
                     const float scale = kEntranceScale + (1 - kEntranceScale) * overshoot(t);
                     card->transform().setLocalScale({scale, scale, 1});
                     if (engine::Image* backdrop = imageOf(backdropObject)) {
                         engine::Color color = backdrop->color();
                         color.a = backdropAlpha * t;
                         backdrop->setColor(color);
                     }
                 })
        .onComplete([this] { finishEntrance(); });
}

// Also the way out without a transition: comeIn() uses it when it cannot animate, and onDisable()
// to leave the card and the backdrop at their normal look.
void Page_End::finishEntrance() {
    if (m_card) {
        m_card->transform().setLocalScale({1, 1, 1});
    }
    if (engine::Image* backdrop = imageOf(m_backdrop)) {
        engine::Color color = backdrop->color();
        color.a = m_backdropAlpha;
        backdrop->setColor(color);
    }
}

// The score and m_gameCounted stay as they are, so a template loaded again during the same showing
// would draw the score without counting the game twice.
void Page_End::OnAutoRelease() {
    OnRelease();
    Txt_Mark.reset();
    Tran_newCord.reset();
    Txt_MaxCombo.reset();
    Txt_History.reset();
    Btn_Continue.reset();
    Btn_Exit.reset();
    Txt_MaxTile.reset();
    Txt_Moves.reset();
    Txt_Time.reset();
    Txt_Played.reset();
    Txt_BestTile.reset();
    m_backdrop.reset();
    m_card.reset();
}

void Page_End::onDisable() {
    // With -1, a template that arrives while the page is closed neither shows nor stores a score.
    m_Mark = -1;
    m_gameCounted = false;
    m_waitingToShow = false;
    // The tween has to stop before finishEntrance(), or its next step would overwrite the final
    // values.
    if (engine::TweenStage* tweens = engine::stageOf<engine::TweenStage>(host())) {
        if (m_card) {
            tweens->kill(*m_card);
        }
    }
    finishEntrance();
}

void Page_End::setData(int mark) {
    m_Mark = mark;
    if (!bShowUILoaded()) {
        // The page manager holds the call and delivers it again once the template is in.
        return;
    }
    // newCord() only switches the mark on, so one left from an earlier game is hidden first.
    if (engine::SceneObject* recordMark = Tran_newCord.get()) {
        recordMark->setActive(false);
    }
    setUI();
    newCord();
    showGame();
}

void Page_End::showGame() {
    if (m_Mark == -1) {
        return;
    }
    // The summary is read from the game page's live board, so this has to run before reset_game()
    // replaces it. A 4096 ends the game in the middle of a move; its cell and the move count are
    // already up to date by then. The time stops at the game's end, so a late template does not
    // lengthen it.
    const Page_Game* game = UIManager::_getUIUnderRoot<Page_Game>();
    const Page_Game::GameSummary summary =
        game != nullptr ? game->gameSummary() : Page_Game::GameSummary{};
    engine::SettingsStore* store = settingsStore(*this);
    PlayerHistory::Totals history;
    // Without a store the flag stays false, so a later call in the same showing can still count
    // the game.
    if (store != nullptr) {
        // The same game reaches here again when the template arrives after the call.
        history = m_gameCounted ? PlayerHistory::read(*store)
                                : PlayerHistory::recordGame(*store, summary.largestTile);
        m_gameCounted = true;
    }
    showText(Txt_MaxTile, std::to_string(summary.largestTile));
    showText(Txt_Moves, std::to_string(summary.moves));
    showText(Txt_Time, playTime(summary.seconds));
    showText(Txt_Played, "已玩 " + std::to_string(history.gamesPlayed) + " 局");
    showText(Txt_BestTile, "历史最大方块 " + std::to_string(history.bestTile));
}

void Page_End::setUI() {
    // Only -1 means no score; 0 is shown like any other.
    if (m_Mark == -1) {
        return;
    }
    RemoteFocus::give(Btn_Continue.get());
    if (engine::Text* text = Txt_Mark.get()) {
        text->setText(std::to_string(m_Mark));
    }
}

void Page_End::newCord() {
    if (m_Mark == -1) {
        return;
    }
    engine::SettingsStore* store = settingsStore(*this);
    const int best = store != nullptr ? store->getInt(kBestScoreKey, 0) : 0;
    engine::Text* history = Txt_History.get();
    // With a best of 300, a score of 280 shows 300 and leaves the mark off; 300 or more is stored
    // and turns it on. The tie matters when the call is delivered twice: a score of 500 is stored
    // on the first pass, and the second reads 500 back and must still show the mark.
    if (m_Mark < best) {
        if (history != nullptr) {
            history->setText(std::to_string(best));
        }
        return;
    }
    if (store != nullptr) {
        // Stored before showBestScore(), which reads the best back from the store and would
        // otherwise show the old one.
        store->setInt(kBestScoreKey, m_Mark);
    }
    // The record is in sight on the game view under this page at once.
    if (Page_Game* game = UIManager::_getUIUnderRoot<Page_Game>()) {
        game->showBestScore();
    }
    if (history != nullptr) {
        history->setText(std::to_string(m_Mark));
    }
    if (engine::SceneObject* recordMark = Tran_newCord.get()) {
        recordMark->setActive(true);
    }
}

void Page_End::OnContinue() {
    UIManager::closeUIInRoot<Page_End>();
    // The board listens for pointer releases too, so it is unlocked only after the click's own
    // release. The callback is static and needs nothing from the page just closed.
    BoardHandover::afterClick(&Page_End::beginNewGame);
}

// The game page opens on top for the new game, whose start unlocks the board. A page that
// opened over the game in the meantime (Back, pressed as the result page closed) stays on top:
// the new game begins under it and waits, locked, until that page hands the board back.
void Page_End::beginNewGame() {
    Page_Game* game = UIManager::_getUIUnderRoot<Page_Game>();
    if (game != nullptr && game->coveredByAnotherPage()) {
        game->reset_game();
        return;
    }
    // Page_Game::refresh() starts the new game when the player is logged in and
    // GameMain::reset_game() is false.
    UIManager::openUI<Page_Game>();
    BoardHandover::settle();
}

void Page_End::OnBack() {
    GameMain::if_game_over() = true;
    // Must be set before the game page opens again: its refresh() reads the flag, clears it and
    // shows the title screen instead of starting a game.
    GameMain::reset_game() = true;
    UIManager::closeUIInRoot<Page_End>();
    UIManager::closeUIInRoot<Page_Game>();
    UIManager::addUIToRoot<Page_Game>("gameui/Page_Game");
    UIManager::openUI<Page_Game>();
}
