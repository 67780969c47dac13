#pragma once

#include <array>
#include <cstdint>

#include "engine/base/Random.h"
#include "engine/base/Signal.h"
#include "engine/base/Vectors.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "game/BoardModel.h"
#include "game/BoardMotion.h"
#include "game/GameLogin.h"
#include "game/GameTasks.h"
#include "game/ScoreFloat.h"
#include "game/SwipeReader.h"
#include "ui/UIBase.h"

namespace engine {
class Animator;
class Button;
class Image;
class Text;
}  // namespace engine

/// The game page: the title screen with the channel login, the agreement prompt and the begin
/// button, and the game view with the 4 x 4 board, the score, three tasks and the talk bubble,
/// under a win banner. The puzzle's rules are BoardModel's; the page keeps the position of the
/// game in play, plays each move the rules work out back through the protected hooks below
/// (merge by merge, then the new tile), and shows the result, so the board also runs on a page
/// that has no template.
class Page_Game : public UIBase {
public:
    /// Board side length.
    static constexpr int kSide = BoardModel::kSide;
    /// Rows of tile values, indexed [row][column]; row 0 is the top, column 0 the left; 0 is empty.
    using Board = BoardModel::Board;

    Page_Game() = default;
    ~Page_Game() override = default;

    /// Tile values of the current position.
    Board board{};
    /// Points of the current game.
    int score = 0;
    /// A tile has moved or merged since the last new tile; only then is a new tile placed.
    bool addRandom = false;

    /// Slides every tile to the left edge, merging equal pairs, then places a new tile.
    void toLeft();
    /// Slides every tile to the right edge, merging equal pairs, then places a new tile.
    void toRight();
    /// Slides every tile to the top edge, merging equal pairs, then places a new tile.
    void toUp();
    /// Slides every tile to the bottom edge, merging equal pairs, then places a new tile.
    void toBottom();

    /// Places a 2 (two times in three) or a 4 on a random empty cell, if a tile has moved.
    void add_rand_num();
    /// Number of empty cells.
    int get_null_count() const;
    /// Sets GameMain::if_game_over() when no two neighbours are equal, clears it otherwise.
    void check_game_over();
    /// Starts a new game: score and flags cleared, two tiles on an empty board.
    void reset_game();

    /// Makes the tile, task and talk draws repeatable.
    void seedRandom(uint64_t seed);

    // ---- page ---------------------------------------------------------------------------------
    void OnAutoLoadedUIObj() override;
    void OnLoadedUIObj() override;
    void refresh() override;
    void OnAutoRelease() override;
    void OnRelease() override;
    const RequiredNodes& requiredNodes() const override;

    /// The begin button: the "begin" animation, and 0.17 s later the game view and a new game.
    /// It acts once each time the title screen shows.
    void BeginGame();
    /// The exit button: opens the exit page.
    void OnMyClick();
    /// The settings button: opens the settings page.
    void OnMyClick1();
    /// Redraws the board and the score, plays the move sound, and ends a lost game.
    void refresh_show();
    /// Locks the board, opens the result page with the score and stops the talk.
    void gameOver();
    /// Shows the stored best score on the game view and the title screen.
    void showBestScore();

    // ---- the login's hand-offs ----------------------------------------------------------------
    /// The channel login of the title screen.
    GameLogin& login() { return m_login; }
    /// A login (or an account switch) has come: the player counts as logged in, and the
    /// agreement prompt shows with the focus on its OK.
    void loggedIn();
    /// The player has logged out: a game in view is left for the title screen, and the begin
    /// button waits for the next login.
    void leaveForLogin();
    /// Gives the remote's focus to `button` (nothing for none).
    void focus(engine::Button* button);

    /// What a game came to, for the result page.
    struct GameSummary {
        /// The largest tile on the board.
        int largestTile = 0;
        /// Swipes that changed the board.
        int moves = 0;
        /// Game time from the new game to its end (or to now while it runs).
        double seconds = 0;
    };
    /// The summary of the game in play, or of the one that has just ended.
    GameSummary gameSummary() const;
    /// The board's move is still being drawn.
    bool boardMoving() const;
    /// Another page is open on top of this one.
    bool coveredByAnotherPage() const;
    /// The board is the player's: no other page is on top of this one, and a game is in play
    /// on the game view (not the title screen, not a game that has ended).
    bool boardInPlay() const;

    // ---- tasks and talk -----------------------------------------------------------------------
    /// The tasks of the game in play and the talk bubble.
    GameTasks& tasks() { return m_tasks; }
    const GameTasks& tasks() const { return m_tasks; }
    /// Draws three new tasks and shows them.
    void reset_Task();
    /// Shows the talk bubble; the first pending hide hides it 2 s after it was first shown.
    void showTalk();

    // ---- children, found when the template has loaded ----------------------------------------
    engine::Weak<engine::SceneObject> Tran_Game;
    /// The cell images "Img_icon0" to "Img_icon15" by [row][column]: Img_icon0 is the top-left
    /// cell, Img_icon15 the bottom-right.
    std::array<std::array<engine::Weak<engine::Image>, kSide>, kSide> boardImg;
    /// The task texts "Txt_task0" to "Txt_task2" and icons "Img_taskIcon0" to "Img_taskIcon2"
    /// by task slot.
    std::array<engine::Weak<engine::Text>, GameTasks::kSlots> taskTxts;
    std::array<engine::Weak<engine::Image>, GameTasks::kSlots> taskIcons;
    engine::Weak<engine::Text> Txt_Score;
    /// The best score beside the score, and on the title screen.
    engine::Weak<engine::Text> Txt_Mark;
    engine::Weak<engine::Text> Txt_Best;
    /// "Tran_Game/panel/Tran_BestNew": the tag beside the best score while the score beats it.
    engine::Weak<engine::SceneObject> Tran_BestNew;
    engine::Weak<engine::Button> btn_task0;
    engine::Weak<engine::Button> btn_task1;
    engine::Weak<engine::SceneObject> Tran_tips;
    engine::Weak<engine::Text> Txt_Tips;
    engine::Weak<engine::SceneObject> Tran_Begin;
    engine::Weak<engine::SceneObject> Tran_win;
    engine::Weak<engine::Button> beginGameBtn;
    engine::Weak<engine::SceneObject> userAgreementRoot;
    engine::Weak<engine::Button> userOkBtn;
    engine::Weak<engine::Button> userNoBtn;
    /// "Tran_Begin/LoginFailed": the notice that the channel login failed, over the title.
    engine::Weak<engine::SceneObject> loginFailedRoot;
    /// "Tran_Begin/LoginFailed/Retry": tries the login again.
    engine::Weak<engine::Button> loginRetryBtn;

    // ---- swipe input --------------------------------------------------------------------------
    /// Direction of the last recognised swipe; nothing reads it.
    slideVector currentVector = slideVector::nullVector;

protected:
    /// One non-negative random integer below 2^31 - 1; every draw of the board goes through it.
    virtual int drawRandom();

    // ---- seam to the page's presentation, tasks and talk -----------------------------------
    // A move played back and a new game call these at fixed points and in a fixed order. The
    // tiles come out of the rules alone, whatever these do.

    /// Merge hook: a tile of value m is being made (score not yet raised). Task progress.
    virtual void checkTask(int m);
    /// Merge hook right after checkTask (score not yet raised). Fixed talk lines.
    virtual void checkGradeTalk(int m);
    /// Merge hook once the score and the merged cell hold the result. Banner and game end.
    virtual void checkScoreEnd(int m);
    /// Pops the image of the cell a merge goes into; called before the merge hooks.
    virtual void popCell(int row, int column);
    /// Redraws every cell and the score.
    virtual void refreshDisplay();
    /// Hides the win banner and the talk bubble.
    virtual void hideWinAndTalk();
    /// Draws the tasks of a new game.
    virtual void chooseTasks();
    /// Starts the talk timer of a new game.
    virtual void startTalk();

    void awake() override;
    void onGuiEvent(const engine::GuiEvent& event) override;

private:
    /// Runs the rules' slide and plays it back on the page, then places the new tile.
    void slide(BoardModel::Direction direction);
    /// One tile of a move on the page's board; a merge calls the hooks around the score update.
    void applyStep(const BoardModel::Step& step);
    /// The page's draws, as the rules take them.
    BoardModel::Draw tileDraw();

    // ---- page helpers -------------------------------------------------------------------------
    void findChildren();
    void wireButtons();
    /// The agreement's OK button: hides the prompt and shows the begin button.
    void acceptAgreement();
    /// The agreement's No button: ends the program.
    void declineAgreement();
    void runMove(slideVector direction);
    void drawCells();
    void playSound(const char* file);
    void showTitle();
    /// Puts the remote's focus on the game view's first panel button, unless a panel button
    /// holds it already.
    void focusPanel();
    /// The notice's Retry button: a fresh login.
    void retryLogin();
    void showWin();
    /// The best score beside the score: the stored one, or the score once it is higher.
    void showBestInPlay();
    double gameTime() const;

    /// Draws each move over the board; the cells already hold the new position.
    BoardMotion m_motion{*this};
    /// The points of each move rising from the score.
    ScoreFloat m_scoreFloat{*this};
    engine::Random m_random;
    bool m_randomSeeded = false;
    /// A right move is running (its pops reset the cell's scale first).
    bool m_movingRight = false;
    /// The largest value a merge of the move being made has produced, 0 for none: its accent
    /// plays over the move's sound.
    int m_moveTopMerge = 0;
    /// The game has ended (a 4096, or a full board without a merge) and no new one has begun:
    /// a move that ends it twice over still opens one result page.
    bool m_gameEnded = false;
    /// The page was opened before its template arrived.
    bool m_refreshPending = false;
    /// Begin has been pressed on the title showing now; a second press begins nothing more.
    bool m_beginPressed = false;
    /// The stored best score as last read; the store is written only when a game ends.
    int m_storedBest = 0;
    /// The best score's colour as the template has it, shown while no record is in play.
    engine::Color m_bestColor{};
    /// Swipes of the current game that changed the board, and when it began.
    int m_moves = 0;
    double m_gameStartTime = 0;
    /// When the game ended; its time stops there.
    double m_gameEndTime = 0;
    /// Tells swipes from the pointer's presses and releases.
    SwipeReader m_swipes;
    /// The tasks and the talk of the game in play.
    GameTasks m_tasks{*this};
    /// The channel login of the title screen.
    GameLogin m_login{*this};
};
