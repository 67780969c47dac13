#include "game/Page_Game.h"

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "engine/base/Assert.h"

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
    GameMain::if_game_over = !BoardModel(board).hasEqualNeighbours();
}

void Page_Game::reset_game() {
    m_gameEnded = false;
    // A game that begins under a covering page (Back pressed while it was on its way) waits
    // there, locked, until that page hands the board back.
    GameConst::Passed = !boardInPlay();
    score = 0;
    curMaxGrade = 0;
    lastTalkId = 0;
    GameMain::if_game_over = false;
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
    m_talkRandom.reseed(seed ^ 0x9E3779B97F4A7C15ull);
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
