#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "game/BoardModel.h"

namespace {

using Board = BoardModel::Board;
using Direction = BoardModel::Direction;
using Step = BoardModel::Step;

/// Draws handed out in order; the test fails if the rules take more than it was given.
class ScriptedDraws {
public:
    ScriptedDraws(std::initializer_list<int> draws) : m_draws(draws) {}

    BoardModel::Draw draw() {
        return [this] {
            ++m_taken;
            if (m_draws.empty()) {
                ADD_FAILURE() << "the rules took more draws than scripted";
                return 0;
            }
            const int value = m_draws.front();
            m_draws.pop_front();
            return value;
        };
    }
    int taken() const { return m_taken; }

private:
    std::deque<int> m_draws;
    int m_taken = 0;
};

std::string stepText(const Step& step) {
    return std::to_string(step.from.row) + "," + std::to_string(step.from.column) + "->" +
           std::to_string(step.to.row) + "," + std::to_string(step.to.column) + " " +
           std::to_string(step.value) + (step.merged ? " merged" : "");
}

std::vector<std::string> stepTexts(const BoardModel::Steps& steps) {
    std::vector<std::string> texts;
    for (const Step& step : steps) {
        texts.push_back(stepText(step));
    }
    return texts;
}

struct MoveCase {
    const char* name;
    Direction direction;
    Board before;
    Board after;
    std::vector<std::string> steps;
    int points;
};

// The move as the rules report it: where each tile went, in the order the merges are shown
// (line by line, from the leading edge), and the points. No draws are given: the slide alone
// places no tile.
TEST(BoardModelTest, SlideReportsEveryTileInOrder) {
    const MoveCase cases[] = {
        {"a full row merges pairwise from the wall",
         Direction::left,
         {{{2, 2, 2, 2}}},
         {{{4, 4, 0, 0}}},
         {"0,1->0,0 4 merged", "0,2->0,1 2", "0,3->0,1 4 merged"},
         8},
        {"a merged tile takes no second merge",
         Direction::left,
         {{{2, 2, 4, 0}}},
         {{{4, 4, 0, 0}}},
         {"0,1->0,0 4 merged", "0,2->0,1 4"},
         4},
        {"a tile slides into an empty cell and then takes a merge",
         Direction::left,
         {{{0, 2, 0, 2}}},
         {{{4, 0, 0, 0}}},
         {"0,1->0,0 2", "0,3->0,0 4 merged"},
         4},
        {"the pair nearest the wall merges first, to the right",
         Direction::right,
         {{{0, 2, 2, 2}}},
         {{{0, 0, 2, 4}}},
         {"0,2->0,3 4 merged", "0,1->0,2 2"},
         4},
        {"tiles at rest against the wall are not listed",
         Direction::left,
         {{{2, 4, 8, 16}, {0, 0, 0, 0}, {8, 0, 0, 0}}},
         {{{2, 4, 8, 16}, {0, 0, 0, 0}, {8, 0, 0, 0}}},
         {},
         0},
        {"columns from the top, one line after another",
         Direction::up,
         {{{0, 0, 0, 0}, {2, 4, 0, 0}, {2, 0, 0, 0}, {0, 4, 0, 0}}},
         {{{4, 8, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
         {"1,0->0,0 2", "2,0->0,0 4 merged", "1,1->0,1 4", "3,1->0,1 8 merged"},
         12},
        {"columns from the bottom",
         Direction::down,
         {{{8, 0, 0, 0}, {8, 0, 0, 0}, {4, 0, 0, 0}, {4, 0, 0, 0}}},
         {{{0, 0, 0, 0}, {0, 0, 0, 0}, {16, 0, 0, 0}, {8, 0, 0, 0}}},
         {"2,0->3,0 8 merged", "1,0->2,0 8", "0,0->2,0 16 merged"},
         24},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardModel model(c.before);
        const BoardModel::MoveResult result = model.slide(c.direction);
        EXPECT_EQ(model.board(), c.after);
        EXPECT_EQ(stepTexts(result.steps), c.steps);
        EXPECT_EQ(result.points, c.points);
        EXPECT_EQ(model.tileDue(), !c.steps.empty());
        EXPECT_FALSE(result.newTile.has_value());
    }
}

// A whole move: the new tile goes to the n-th empty cell of the board after the slide
// (n = first draw mod empty cells), its value from the second draw, and a move that changed
// nothing takes no draw at all.
TEST(BoardModelTest, MovePlacesTheNewTileFromTheGivenDraws) {
    struct TileCase {
        const char* name;
        Board before;
        std::initializer_list<int> draws;
        BoardModel::Cell cell;
        int value;
    };
    const TileCase cases[] = {
        // After the slide the row is [4, 0, 0, 0]: the empties are cells 1 to 15.
        {"first empty", {{{2, 2, 0, 0}}}, {0, 1}, {0, 1}, 2},
        {"draw wraps over the empties", {{{2, 2, 0, 0}}}, {15 + 2, 3}, {0, 3}, 4},
        {"largest draw", {{{2, 2, 0, 0}}}, {INT_MAX - 1, 0}, {1, 3}, 4},
        // A broken source never puts a tile off the board.
        {"negative draws", {{{2, 2, 0, 0}}}, {-1, -3}, {3, 3}, 4},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDraws draws(c.draws);
        BoardModel model(c.before);
        const BoardModel::MoveResult result = model.move(Direction::left, draws.draw());
        ASSERT_TRUE(result.newTile.has_value());
        EXPECT_EQ(result.newTile->cell, c.cell);
        EXPECT_EQ(result.newTile->value, c.value);
        EXPECT_EQ(model.board()[c.cell.row][c.cell.column], c.value);
        EXPECT_EQ(draws.taken(), 2);
        EXPECT_FALSE(model.tileDue());
    }

    ScriptedDraws none({});
    BoardModel still(Board{{{2, 4, 0, 0}}});
    EXPECT_FALSE(still.move(Direction::left, none.draw()).newTile.has_value());
    EXPECT_EQ(none.taken(), 0);
}

// Lost means full with no equal neighbours, as the board stands after the new tile.
TEST(BoardModelTest, MoveReportsALossOnlyWhenNoMergeIsLeft) {
    struct LossCase {
        const char* name;
        Board before;
        Direction direction;
        bool lost;
    };
    const LossCase cases[] = {
        // The slide leaves one empty cell, (3,0); the new 2 there has no twin beside it.
        {"the new tile fills the board",
         {{{2, 4, 2, 4}, {4, 2, 4, 2}, {8, 4, 8, 4}, {8, 2, 8, 0}}},
         Direction::right,
         true},
        // The same, with a 2 above the new one.
        {"full, but the new tile has a twin",
         {{{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 8, 4}, {8, 2, 8, 0}}},
         Direction::right,
         false},
        {"room left", {{{2, 4, 0, 0}, {0, 0, 0, 8}}}, Direction::right, false},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDraws draws({0, 1, 0, 1});
        BoardModel model(c.before);
        EXPECT_EQ(model.move(c.direction, draws.draw()).lost, c.lost);
    }
}

TEST(BoardModelTest, StartGamePutsATwoOnTheDrawnCellAndOneMoreTile) {
    ScriptedDraws draws({16 + 5, 0, 0});
    BoardModel model(Board{{{8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}, {8, 8, 8, 8}}});
    model.startGame(draws.draw());
    Board expected{};
    expected[1][1] = 2;
    expected[0][0] = 4;
    EXPECT_EQ(model.board(), expected);
    EXPECT_FALSE(model.tileDue());
    EXPECT_EQ(draws.taken(), 3);
}

}  // namespace
