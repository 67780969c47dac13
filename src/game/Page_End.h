#pragma once

#include "engine/base/Signal.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

/// The result page: shows the final score of a game, keeps the best score in the settings
/// store under "Mark" and shows the new-record mark when the score reaches it (a tie counts).
/// Continue starts a new game at once; Back returns to the title screen.
class Page_End : public UIBase {
public:
    /// The score to show; -1 means none.
    int m_Mark = -1;

    /// "bg/Txt_Mark": the score.
    engine::Weak<engine::Text> Txt_Mark;
    /// "bg/Tran_newCord": the new-record mark.
    engine::Weak<engine::SceneObject> Tran_newCord;
    /// "bg/Txt_MaxCombo": looked up but never written; it keeps the template's text.
    engine::Weak<engine::Text> Txt_MaxCombo;
    /// "bg/Txt_History": the best score.
    engine::Weak<engine::Text> Txt_History;
    /// "bg/Btn_Continue": a new game.
    engine::Weak<engine::Button> Btn_Continue;
    /// "bg/Btn_Exit": back to the title screen.
    engine::Weak<engine::Button> Btn_Exit;

    void OnAutoLoadedUIObj() override;
    const RequiredNodes& requiredNodes() const override;
    void OnLoadedUIObj() override;
    void refresh() override;
    /// Back leads to the title screen, as the "返回" button does.
    void onBackKey() override { OnBack(); }
    void OnAutoRelease() override;
    void OnRelease() override {}

    /// The final score of a game; sent by the game page as the call "setData".
    void setData(int mark);
    /// Closes the page and opens the game page, which starts a new game at once.
    void OnContinue();
    /// Closes the page and the game page and reopens it on the title screen.
    void OnBack();
    /// Shows the score and gives Continue the focus.
    void setUI();
    /// Shows the best score, storing the score as the best when it reaches it.
    void newCord();

    const UIHandlerTable& uiHandlers() const override;

protected:
    /// While a score shows, Continue gets the focus back whenever nothing holds it.
    void update() override;
    /// A closed page forgets its score.
    void onDisable() override;

private:
    /// The new game of Continue, once the click's release has gone by.
    static void beginNewGame();

    engine::Connection m_continueClick;
    engine::Connection m_backClick;
};
