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
/// store under "Mark" and shows the new-record mark when the score reaches it (a tie counts),
/// with the game's largest tile, moves and time and the player's history. Continue starts a
/// new game at once; Back returns to the title screen.
///
/// It opens at once when a game ends, and what it stores happens then, but it comes into
/// sight only once the board has drawn the last move, so that the player sees how the game
/// ended; then it comes in with a short transition.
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
    /// "bg/Txt_MaxTile", "bg/Txt_Moves", "bg/Txt_Time": the game's largest tile, its moves and
    /// its time; "bg/Txt_Played", "bg/Txt_BestTile": the games played and the best tile ever.
    engine::Weak<engine::Text> Txt_MaxTile;
    engine::Weak<engine::Text> Txt_Moves;
    engine::Weak<engine::Text> Txt_Time;
    engine::Weak<engine::Text> Txt_Played;
    engine::Weak<engine::Text> Txt_BestTile;

    /// Seconds the page takes to come in, and the size its card grows from.
    static constexpr float kEntranceSeconds = 0.18f;
    static constexpr float kEntranceScale = 0.82f;
    /// The page is waiting for the board's last move before it comes in.
    bool waitingToShow() const { return m_waitingToShow; }
    /// The page has come in whole: its card at full size and its backdrop at its own shade.
    bool inSight() const;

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
    /// While a score shows, Continue gets the focus back whenever nothing holds it; the page
    /// comes in once the board is still.
    void update() override;
    /// An opened page waits out of sight for the board.
    void onEnable() override;
    /// A closed page forgets its score.
    void onDisable() override;

private:
    void findChildren();
    /// Counts the game in the player's history once per showing and shows the summary.
    void showGame();
    /// Out of sight until the board has drawn its last move.
    void conceal();
    /// Brings the backdrop and the card in.
    void comeIn();
    /// Ends the transition at its last step.
    void finishEntrance();
    bool boardStillMoving() const;

    /// The new game of Continue, once the click's release has gone by.
    static void beginNewGame();

    engine::Connection m_continueClick;
    engine::Connection m_backClick;
    /// "Mask" and "bg": the dimmed backdrop and the card, and the backdrop's own alpha.
    engine::Weak<engine::SceneObject> m_backdrop;
    engine::Weak<engine::SceneObject> m_card;
    float m_backdropAlpha = 1;
    bool m_waitingToShow = false;
    /// This showing's game is in the history already.
    bool m_gameCounted = false;
};
