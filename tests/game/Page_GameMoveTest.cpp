#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "RecordingPage.h"
#include "core/GameConst.h"
#include "core/GameMain.h"

namespace {

using Line = std::array<int, 4>;

enum class Move { Left, Right, Up, Bottom };

const char* moveName(Move move) {
    switch (move) {
        case Move::Left:
            return "toLeft";
        case Move::Right:
            return "toRight";
        case Move::Up:
            return "toUp";
        case Move::Bottom:
            return "toBottom";
    }
    return "?";
}

void runMove(Page_Game& page, Move move) {
    switch (move) {
        case Move::Left:
            page.toLeft();
            break;
        case Move::Right:
            page.toRight();
            break;
        case Move::Up:
            page.toUp();
            break;
        case Move::Bottom:
            page.toBottom();
            break;
    }
}

// The cell of a line at `step`, counted from the edge the move pushes tiles toward: a case
// written as a row for toLeft becomes a mirrored row for toRight and a column for the others.
int& cellOf(Page_Game::Board& board, Move move, int line, int step) {
    switch (move) {
        case Move::Left:
            return board[line][step];
        case Move::Right:
            return board[line][3 - step];
        case Move::Up:
            return board[step][line];
        case Move::Bottom:
            return board[3 - step][line];
    }
    return board[0][0];
}

// A board whose four lines all hold `line` as seen from the move's leading edge.
Page_Game::Board boardWithEveryLine(Move move, const Line& line) {
    Page_Game::Board board{};
    for (int index = 0; index < 4; ++index) {
        for (int step = 0; step < 4; ++step) {
            cellOf(board, move, index, step) = line[step];
        }
    }
    return board;
}

// The game's flags start cleared: the shared test main resets them around every test.
class Page_GameMoveTest : public ::testing::Test {};

struct LineCase {
    Line before;
    Line after;
    std::vector<int> merges;
};

// Written as toLeft sees them: the leading edge is on the left.
const LineCase kLineCases[] = {
    {{2, 2, 2, 2}, {4, 4, 0, 0}, {4, 4}},
    {{2, 2, 4, 0}, {4, 4, 0, 0}, {4}},
    {{4, 4, 8, 0}, {8, 8, 0, 0}, {8}},
    {{2, 2, 4, 4}, {4, 8, 0, 0}, {4, 8}},
    {{4, 0, 4, 8}, {8, 8, 0, 0}, {8}},
    {{8, 0, 0, 8}, {16, 0, 0, 0}, {16}},
    {{2, 0, 2, 2}, {4, 2, 0, 0}, {4}},
    {{2, 4, 0, 4}, {2, 8, 0, 0}, {8}},
    {{0, 0, 0, 2}, {2, 0, 0, 0}, {}},
    {{0, 2, 0, 2}, {4, 0, 0, 0}, {4}},
    {{2, 2, 2, 0}, {4, 2, 0, 0}, {4}},
    {{0, 4, 2, 2}, {4, 4, 0, 0}, {4}},
    {{2, 4, 8, 16}, {2, 4, 8, 16}, {}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {}},
    // Tiles that stay where they are on a board with room: no move, so no new tile.
    {{2, 4, 0, 0}, {2, 4, 0, 0}, {}},
    {{8, 0, 0, 0}, {8, 0, 0, 0}, {}},
    {{2, 4, 8, 0}, {2, 4, 8, 0}, {}},
    {{1024, 1024, 2048, 0}, {2048, 2048, 0, 0}, {2048}},
};

std::string lineText(const Line& line) {
    std::string text;
    for (int value : line) {
        text += std::to_string(value) + " ";
    }
    return text;
}

// Every case on every line in every direction: the slide result, the merge values the hooks
// see, the score, and the new tile (exactly one after a change, none after a no-op move).
TEST_F(Page_GameMoveTest, EveryLineCaseInEveryDirection) {
    for (const LineCase& lineCase : kLineCases) {
        for (Move move : {Move::Left, Move::Right, Move::Up, Move::Bottom}) {
            SCOPED_TRACE(std::string(moveName(move)) + " on " + lineText(lineCase.before));
            RecordingPage page;
            page.seedRandom(7);
            page.board = boardWithEveryLine(move, lineCase.before);
            page.score = 10;

            runMove(page, move);

            std::vector<int> expectedMerges;
            for (int line = 0; line < 4; ++line) {
                expectedMerges.insert(expectedMerges.end(), lineCase.merges.begin(),
                                      lineCase.merges.end());
            }
            EXPECT_EQ(page.scoreEndValues, expectedMerges);
            EXPECT_EQ(page.score,
                      10 + std::accumulate(expectedMerges.begin(), expectedMerges.end(), 0));

            const Page_Game::Board expected = boardWithEveryLine(move, lineCase.after);
            if (lineCase.before == lineCase.after) {
                EXPECT_EQ(page.board, expected);
                EXPECT_EQ(page.drawCount(), 0);
                continue;
            }
            int newTiles = 0;
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 4; ++column) {
                    const int got = page.board[row][column];
                    if (got == expected[row][column]) {
                        continue;
                    }
                    ++newTiles;
                    EXPECT_EQ(expected[row][column], 0) << "cell " << row << "," << column;
                    EXPECT_TRUE(got == 2 || got == 4) << "new tile " << got;
                }
            }
            EXPECT_EQ(newTiles, 1);
            EXPECT_FALSE(page.addRandom);
        }
    }
}

struct HookOrderCase {
    const char* name;
    Move move;
    Page_Game::Board board;
    std::vector<std::string> calls;
};

// Merges are reported line by line from the leading edge; the pop comes first, checkTask and
// checkGradeTalk see the score and the cell before the merge, checkScoreEnd after it, and the
// new tile's two draws come after every line is done.
TEST_F(Page_GameMoveTest, HooksSeeMergesInOrderAroundTheScoreUpdate) {
    const HookOrderCase cases[] = {
        {"rows from the left",
         Move::Left,
         {{{2, 2, 4, 4}, {0, 0, 0, 0}, {8, 0, 8, 0}, {0, 0, 0, 0}}},
         {"popCell 0,0", "checkTask m=4 score=0 cell=2", "checkGradeTalk m=4 score=0 cell=2",
          "checkScoreEnd m=4 score=4 cell=4", "popCell 0,1", "checkTask m=8 score=4 cell=4",
          "checkGradeTalk m=8 score=4 cell=4", "checkScoreEnd m=8 score=12 cell=8", "popCell 2,0",
          "checkTask m=16 score=12 cell=8", "checkGradeTalk m=16 score=12 cell=8",
          "checkScoreEnd m=16 score=28 cell=16", "draw", "draw"}},
        {"columns from the bottom",
         Move::Bottom,
         {{{0, 0, 0, 0}, {0, 0, 4, 0}, {2, 0, 0, 0}, {2, 0, 4, 0}}},
         {"popCell 3,0", "checkTask m=4 score=0 cell=2", "checkGradeTalk m=4 score=0 cell=2",
          "checkScoreEnd m=4 score=4 cell=4", "popCell 3,2", "checkTask m=8 score=4 cell=4",
          "checkGradeTalk m=8 score=4 cell=4", "checkScoreEnd m=8 score=12 cell=8", "draw",
          "draw"}},
    };
    for (const HookOrderCase& hookCase : cases) {
        SCOPED_TRACE(hookCase.name);
        RecordingPage page;
        page.board = hookCase.board;
        runMove(page, hookCase.move);
        EXPECT_EQ(page.calls, hookCase.calls);
    }
}

// The 4096 merge ends the game from inside checkScoreEnd; the move does not look at the flags,
// so the rest of the line still merges and scores and the new tile is still placed.
TEST_F(Page_GameMoveTest, MoveFinishesAfterAGameEndingMerge) {
    RecordingPage page;
    page.seedRandom(3);
    page.board = {{{2048, 2048, 2, 2}, {0, 0, 0, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    page.onScoreEnd = [](int m) {
        if (m == 4096) {
            GameMain::if_game_over() = true;
            GameConst::Passed() = true;
        }
    };

    page.toLeft();

    EXPECT_EQ(page.scoreEndValues, (std::vector<int>{4096, 4}));
    EXPECT_EQ(page.score, 4100);
    EXPECT_EQ(page.board[0], (Line{4096, 4, 0, 0}));
    EXPECT_EQ(page.board[1][0], 4);
    EXPECT_EQ(page.get_null_count(), 16 - 3 - 1);
    EXPECT_TRUE(GameMain::if_game_over());
    EXPECT_TRUE(GameConst::Passed());
}

// A move on a full board still merges, and the room it makes takes the new tile.
TEST_F(Page_GameMoveTest, FullBoardMergeMakesRoomForTheNewTile) {
    RecordingPage page;
    page.seedRandom(11);
    page.board = {{{2, 2, 4, 8}, {4, 8, 16, 32}, {8, 16, 32, 64}, {16, 32, 64, 128}}};
    ASSERT_EQ(page.get_null_count(), 0);

    page.toLeft();

    EXPECT_EQ(page.board[0][0], 4);
    EXPECT_EQ(page.board[0][1], 4);
    EXPECT_EQ(page.board[0][2], 8);
    EXPECT_TRUE(page.board[0][3] == 2 || page.board[0][3] == 4);
    EXPECT_EQ(page.get_null_count(), 0);
}

}  // namespace
