#include "game/Page_Game.h"

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "engine/base/Assert.h"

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
                GameMain::if_game_over() = false;
                return;
            }
        }
    }
    GameMain::if_game_over() = true;
}

void Page_Game::reset_game() {
    m_gameEnded = false;
    // A game that begins under a covering page (Back pressed while it was on its way) waits
    // there, locked, until that page hands the board back.
    GameConst::Passed() = !boardInPlay();
    score = 0;
    curMaxGrade = 0;
    lastTalkId = 0;
    GameMain::if_game_over() = false;
    addRandom = true;
    m_moves = 0;
    m_gameStartTime = gameTime();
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
