#pragma once

#include "engine/base/Signal.h"
#include "engine/scene/Weak.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
}

/// The exit page: asks whether to leave. Continue hands the board back as it was; exit
/// quits the application. Continue holds the focus whenever the page opens, so a remote's
/// OK key keeps the player in the game.
class Page_Exit : public UIBase {
public:
    /// "bg/Btn_exit": quits.
    engine::Weak<engine::Button> Btn_exit;
    /// "bg/Btn_Continue": back to the board.
    engine::Weak<engine::Button> Btn_Continue;

    void OnAutoLoadedUIObj() override;
    void OnLoadedUIObj() override;
    void refresh() override;
    /// Back continues the game, as the continue button does.
    void onBackKey() override { OnClickContinue(); }
    void OnAutoRelease() override;
    void OnRelease() override;

    /// Closes the page and hands the board back as it was; the game goes on where it was.
    void OnClickContinue();
    /// Logs "退出" and quits the application.
    void OnClickExit();

protected:
    /// Continue gets the focus back whenever nothing holds it.
    void update() override;

private:
    void focusContinue();

    /// The board's input lock when the page opened, given back by Continue.
    bool m_boardLockedBefore = false;
    engine::Connection m_continueClick;
    engine::Connection m_exitClick;
};
