#include "game/BoardModel.h"

namespace {

constexpr int kLast = BoardModel::kSide - 1;

}  // namespace

// ============================================================================================
// Slide moves
// ============================================================================================

/// How a move walks the board: line `line` and step `step` (0 at the edge the tiles move
/// toward) map to the cell at row rowBase + line * rowPerLine + step * rowPerStep, and the
/// same for columns. All four moves are one routine over one of these; lines are rows for
/// the horizontal moves and columns for the vertical ones.
struct BoardModel::LineWalk {
    int rowBase = 0;
    int rowPerLine = 0;
    int rowPerStep = 0;
    int columnBase = 0;
    int columnPerLine = 0;
    int columnPerStep = 0;

    Cell cell(int line, int step) const {
        return {rowBase + line * rowPerLine + step * rowPerStep,
                columnBase + line * columnPerLine + step * columnPerStep};
    }
};

const BoardModel::LineWalk& BoardModel::walkOf(Direction direction) {
    static constexpr LineWalk kLeft{.rowPerLine = 1, .columnPerStep = 1};
    static constexpr LineWalk kRight{.rowPerLine = 1, .columnBase = kLast, .columnPerStep = -1};
    static constexpr LineWalk kUp{.rowPerStep = 1, .columnPerLine = 1};
    static constexpr LineWalk kDown{.rowBase = kLast, .rowPerStep = -1, .columnPerLine = 1};
    switch (direction) {
        case Direction::right:
            return kRight;
        case Direction::up:
            return kUp;
        case Direction::down:
            return kDown;
        case Direction::left:
            break;
    }
    return kLeft;
}

BoardModel::Steps BoardModel::MoveResult::merges() const {
    Steps merged;
    for (const Step& step : steps) {
        if (step.merged) {
            merged.push_back(step);
        }
    }
    return merged;
}

BoardModel::MoveResult BoardModel::move(Direction direction, const Draw& draw) {
    MoveResult result = slide(direction);
    result.newTile = placeNewTile(draw);
    result.lost = lost();
    return result;
}

BoardModel::MoveResult BoardModel::slide(Direction direction) {
    const LineWalk& walk = walkOf(direction);
    MoveResult result;
    for (int line = 0; line < kSide; ++line) {
        slideLine(walk, line, result);
    }
    return result;
}

int& BoardModel::cellAt(const LineWalk& walk, int line, int step) {
    const Cell cell = walk.cell(line, step);
    return m_board[cell.row][cell.column];
}

// The target starts at the leading edge; each source behind it either merges into it (and
// the merged tile takes no second merge in this move), lands on it when it is empty (where a
// later source may still merge), or stops right behind it.
void BoardModel::slideLine(const LineWalk& walk, int line, MoveResult& result) {
    int target = 0;
    for (int source = 1; source < kSide; ++source) {
        const int value = cellAt(walk, line, source);
        if (value <= 0) {
            continue;
        }
        const int targetValue = cellAt(walk, line, target);
        bool merged = false;
        if (targetValue == value) {
            merged = true;
        } else if (targetValue != 0) {
            ++target;
            if (target == source) {
                continue;
            }
        }
        const int landed = merged ? 2 * value : value;
        cellAt(walk, line, target) = landed;
        cellAt(walk, line, source) = 0;
        m_tileDue = true;
        result.steps.push_back({walk.cell(line, source), walk.cell(line, target), landed, merged});
        if (merged) {
            result.points += landed;
            ++target;
        }
    }
}

// ============================================================================================
// New tiles, end test, new game
// ============================================================================================

std::optional<BoardModel::NewTile> BoardModel::placeNewTile(const Draw& draw) {
    const int emptyCells = emptyCount();
    if (emptyCells == 0 || !m_tileDue) {
        return std::nullopt;
    }
    m_tileDue = false;
    int skip = drawBelow(draw, emptyCells);
    for (int index = 0; index < kCellCount; ++index) {
        int& cell = m_board[index / kSide][index % kSide];
        if (cell != 0) {
            continue;
        }
        if (skip == 0) {
            cell = drawBelow(draw, 3) == 0 ? 4 : 2;
            return NewTile{{index / kSide, index % kSide}, cell};
        }
        --skip;
    }
    return std::nullopt;
}

void BoardModel::startGame(const Draw& draw) {
    m_tileDue = true;
    const int first = drawBelow(draw, kCellCount);
    m_board = Board{};
    m_board[first / kSide][first % kSide] = 2;
    placeNewTile(draw);
}

int BoardModel::emptyCount() const {
    int count = 0;
    for (const auto& row : m_board) {
        for (int value : row) {
            count += value == 0 ? 1 : 0;
        }
    }
    return count;
}

bool BoardModel::hasEqualNeighbours() const {
    for (int i = 0; i < kSide; ++i) {
        for (int j = 1; j < kSide; ++j) {
            if (m_board[i][j - 1] == m_board[i][j] || m_board[j - 1][i] == m_board[j][i]) {
                return true;
            }
        }
    }
    return false;
}

bool BoardModel::lost() const {
    return emptyCount() == 0 && !hasEqualNeighbours();
}

int BoardModel::drawBelow(const Draw& draw, int bound) {
    const int remainder = draw() % bound;
    return remainder < 0 ? remainder + bound : remainder;
}
