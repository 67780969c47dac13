#include "game/Page_Exit.h"

#include "core/GameConst.h"
#include "core/util/Util.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/ui/Button.h"
#include "game/BoardHandover.h"
#include "game/RemoteFocus.h"
#include "ui/UIManager.h"

void Page_Exit::OnAutoLoadedUIObj() {
    engine::SceneObject* visual = mUIShowObj.get();
    Btn_exit = Util::Get<engine::Button>(visual, "bg/Btn_exit");
    Btn_Continue = Util::Get<engine::Button>(visual, "bg/Btn_Continue");
    OnLoadedUIObj();
}

void Page_Exit::OnLoadedUIObj() {
    GameConst::Passed = true;
    if (engine::Button* button = Btn_Continue.get()) {
        m_continueClick = button->onClick().connect([this] { OnClickContinue(); });
    }
    if (engine::Button* button = Btn_exit.get()) {
        m_exitClick = button->onClick().connect([this] { OnClickExit(); });
    }
    // The template usually arrives at start-up with the page hidden; taking the focus then
    // would leave the remote's OK on a button nobody sees. Opening the page focuses it.
    if (sceneObject().activeInHierarchy()) {
        focusContinue();
    }
}

void Page_Exit::refresh() {
    m_boardLockedBefore = GameConst::Passed;
    GameConst::Passed = true;
    if (bShowUILoaded()) {
        focusContinue();
    }
}

void Page_Exit::OnAutoRelease() {
    OnRelease();
    Btn_exit.reset();
    Btn_Continue.reset();
}

void Page_Exit::OnRelease() {
    m_continueClick.disconnect();
    m_exitClick.disconnect();
}

void Page_Exit::OnClickContinue() {
    UIManager::closeUIInRoot<Page_Exit>();
    // The board gets back the lock it had: unlocked in a game, locked on the title screen
    // (where an unlocked board would play the hidden game under it).
    BoardHandover::restoreLock(m_boardLockedBefore);
}

void Page_Exit::OnClickExit() {
    engine::Log::info("退出");
    if (engine::Host* host = this->host()) {
        host->quit();
    }
}

void Page_Exit::focusContinue() {
    RemoteFocus::give(Btn_Continue.get());
}

void Page_Exit::update() {
    RemoteFocus::keep(Btn_Continue.get());
}
