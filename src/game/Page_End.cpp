#include "game/Page_End.h"

#include <string>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/BoardHandover.h"
#include "game/Page_Game.h"
#include "game/RemoteFocus.h"
#include "ui/UIManager.h"

namespace {

/// The settings-store key of the best score.
constexpr const char* kBestScoreKey = "Mark";

engine::SettingsStore* settingsStore(const engine::Component& page) {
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

}  // namespace

const UIHandlerTable& Page_End::uiHandlers() const {
    static const UIHandlerTable table = UIHandlerTable().add("setData", &Page_End::setData);
    return table;
}

const RequiredNodes& Page_End::requiredNodes() const {
    return pageNodes();
}

void Page_End::OnAutoLoadedUIObj() {
    GameConst::Passed = true;
    engine::SceneObject* visual = mUIShowObj.get();
    Txt_Mark = pageNodes().control<engine::Text>(visual, "bg/Txt_Mark");
    Tran_newCord = pageNodes().object(visual, "bg/Tran_newCord");
    Txt_MaxCombo = pageNodes().control<engine::Text>(visual, "bg/Txt_MaxCombo");
    Txt_History = pageNodes().control<engine::Text>(visual, "bg/Txt_History");
    Btn_Continue = pageNodes().control<engine::Button>(visual, "bg/Btn_Continue");
    Btn_Exit = pageNodes().control<engine::Button>(visual, "bg/Btn_Exit");
    OnLoadedUIObj();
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
}

void Page_End::refresh() {
    GameConst::Passed = true;
}

void Page_End::update() {
    if (m_Mark != -1) {
        RemoteFocus::keep(Btn_Continue.get());
    }
}

void Page_End::OnAutoRelease() {
    OnRelease();
    Txt_Mark.reset();
    Tran_newCord.reset();
    Txt_MaxCombo.reset();
    Txt_History.reset();
    Btn_Continue.reset();
    Btn_Exit.reset();
}

void Page_End::onDisable() {
    m_Mark = -1;
}

void Page_End::setData(int mark) {
    m_Mark = mark;
    if (!bShowUILoaded()) {
        // The page manager holds the call and delivers it again once the template is in.
        return;
    }
    if (engine::SceneObject* recordMark = Tran_newCord.get()) {
        recordMark->setActive(false);
    }
    setUI();
    newCord();
}

void Page_End::setUI() {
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
    if (m_Mark < best) {
        if (history != nullptr) {
            history->setText(std::to_string(best));
        }
        return;
    }
    if (store != nullptr) {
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
    UIManager::openUI<Page_Game>();
    BoardHandover::settle();
}

void Page_End::OnBack() {
    GameMain::if_game_over = true;
    GameMain::reset_game = true;
    UIManager::closeUIInRoot<Page_End>();
    UIManager::closeUIInRoot<Page_Game>();
    UIManager::addUIToRoot<Page_Game>("gameui/Page_Game");
    UIManager::openUI<Page_Game>();
}
