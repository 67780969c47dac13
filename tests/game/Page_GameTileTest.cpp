#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "RecordingPage.h"
#include "core/GameConst.h"
#include "core/GameMain.h"

namespace {

// The game's flags start cleared: the shared test main resets them around every test.
class Page_GameTileTest : public ::testing::Test {};

// A board filled with 8s except for the given cell indices (row * 4 + column).
Page_Game::Board boardWithEmptyCells(std::initializer_list<int> emptyCells) {
    Page_Game::Board board{};
    for (auto& row : board) {
        row.fill(8);
    }
    for (int index : emptyCells) {
        board[index / 4][index % 4] = 0;
    }
    return board;
}

int& cellAtIndex(Page_Game::Board& board, int index) {
    return board[index / 4][index % 4];
}

struct PlacementCase {
    const char* name;
    std::initializer_list<int> emptyCells;
    int cellDraw;
    int valueDraw;
    int expectedIndex;
    int expectedValue;
};

// The first draw picks the n-th empty cell in index order (n = draw mod empty count), the
// second decides the value: 4 when it is a multiple of 3, else 2.
TEST_F(Page_GameTileTest, NewTileGoesToTheDrawnEmptyCell) {
    const PlacementCase cases[] = {
        {"empty board, first cell", {}, 0, 1, 0, 2},
        {"empty board, draw wraps", {}, 17, 3, 1, 4},
        {"third of three empties", {5, 9, 15}, 2, 2, 15, 2},
        {"draw wraps over three empties", {5, 9, 15}, 4, 0, 9, 4},
        {"single empty, largest draw", {7}, 2147483646, 5, 7, 2},
    };
    for (const PlacementCase& placement : cases) {
        SCOPED_TRACE(placement.name);
        RecordingPage page;
        page.board = placement.emptyCells.size() == 0 ? Page_Game::Board{}
                                                      : boardWithEmptyCells(placement.emptyCells);
        Page_Game::Board expected = page.board;
        cellAtIndex(expected, placement.expectedIndex) = placement.expectedValue;
        page.addRandom = true;
        page.scriptedDraws = {placement.cellDraw, placement.valueDraw};

        page.add_rand_num();

        EXPECT_EQ(page.board, expected);
        EXPECT_FALSE(page.addRandom);
        EXPECT_EQ(page.drawCount(), 2);
    }
}

TEST_F(Page_GameTileTest, NoTileWithoutAMoveOrWithoutRoom) {
    RecordingPage unmoved;
    unmoved.board = boardWithEmptyCells({3, 4});
    const Page_Game::Board before = unmoved.board;
    unmoved.add_rand_num();
    EXPECT_EQ(unmoved.board, before);
    EXPECT_EQ(unmoved.drawCount(), 0);

    // A full board returns before the flag is cleared, so it stays set.
    RecordingPage full;
    full.board = boardWithEmptyCells({});
    full.addRandom = true;
    full.add_rand_num();
    EXPECT_EQ(full.board, boardWithEmptyCells({}));
    EXPECT_TRUE(full.addRandom);
    EXPECT_EQ(full.drawCount(), 0);
}

TEST_F(Page_GameTileTest, NullCountCountsZeroCells) {
    Page_Game page;
    EXPECT_EQ(page.get_null_count(), 16);
    page.board = boardWithEmptyCells({0, 6, 15});
    EXPECT_EQ(page.get_null_count(), 3);
    page.board = boardWithEmptyCells({});
    EXPECT_EQ(page.get_null_count(), 0);
}

// A checkerboard of 2s and 4s is stuck; making any one cell equal to a neighbour frees it.
TEST_F(Page_GameTileTest, GameOverOnlyWhenNoNeighboursAreEqual) {
    const Page_Game::Board stuck = {{{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}}};
    Page_Game page;
    page.board = stuck;
    GameMain::if_game_over() = false;
    page.check_game_over();
    EXPECT_TRUE(GameMain::if_game_over());

    for (int index = 0; index < 16; ++index) {
        const int row = index / 4;
        const int column = index % 4;
        SCOPED_TRACE("changed cell " + std::to_string(index));
        page.board = stuck;
        // Copy the horizontal neighbour's value; every cell has one.
        page.board[row][column] = stuck[row][column == 0 ? 1 : column - 1];
        GameMain::if_game_over() = true;
        page.check_game_over();
        EXPECT_FALSE(GameMain::if_game_over());
    }

    // A vertical pair alone is enough.
    page.board = {{{2, 4, 8, 16}, {32, 64, 128, 256}, {512, 1024, 2048, 4096}, {2, 8, 16, 4096}}};
    GameMain::if_game_over() = true;
    page.check_game_over();
    EXPECT_FALSE(GameMain::if_game_over());
}

// Everything but the tiles is cleared before the banner is hidden; then a 2 at the drawn
// cell, a second tile from add_rand_num, and the redraw, tasks and talk in that order.
TEST_F(Page_GameTileTest, ResetStartsAGameWithTwoTilesInOrder) {
    RecordingPage page;
    page.board = boardWithEmptyCells({});
    page.score = 500;
    page.tasks().curMaxGrade = 256;
    page.tasks().lastTalkId = 7;
    GameConst::Passed() = true;
    GameMain::if_game_over() = true;
    // Cell 21 mod 16 = 5 takes the 2; the second tile goes to the first of the 15 empties.
    page.scriptedDraws = {21, 15, 0};

    page.reset_game();

    Page_Game::Board expected{};
    expected[1][1] = 2;
    expected[0][0] = 4;
    EXPECT_EQ(page.board, expected);
    EXPECT_EQ(page.score, 0);
    EXPECT_EQ(page.tasks().curMaxGrade, 0);
    EXPECT_EQ(page.tasks().lastTalkId, 0);
    EXPECT_FALSE(page.addRandom);
    EXPECT_FALSE(GameConst::Passed());
    EXPECT_FALSE(GameMain::if_game_over());
    EXPECT_EQ(page.calls, (std::vector<std::string>{
                              "hideWinAndTalk passed=0 over=0 score=0 addRandom=1", "draw", "draw",
                              "draw", "refreshDisplay", "chooseTasks", "startTalk"}));
}

TEST_F(Page_GameTileTest, ResetWithTheRealGeneratorGivesATwoAndATwoOrFour) {
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Page_Game page;
        page.seedRandom(seed);
        page.reset_game();
        std::vector<int> tiles;
        for (const auto& row : page.board) {
            for (int value : row) {
                if (value != 0) {
                    tiles.push_back(value);
                }
            }
        }
        ASSERT_EQ(tiles.size(), 2u);
        const bool hasTwo = tiles[0] == 2 || tiles[1] == 2;
        EXPECT_TRUE(hasTwo);
        EXPECT_TRUE((tiles[0] + tiles[1]) == 4 || (tiles[0] + tiles[1]) == 6);
    }
}

// Same seed, same game: the page's generator is the only source of chance.
TEST_F(Page_GameTileTest, SeededGamesRepeat) {
    auto play = [](uint64_t seed) {
        Page_Game page;
        page.seedRandom(seed);
        page.reset_game();
        for (int turn = 0; turn < 50; ++turn) {
            page.toLeft();
            page.toUp();
            page.toRight();
            page.toBottom();
        }
        return std::pair{page.board, page.score};
    };
    EXPECT_EQ(play(42), play(42));
    EXPECT_NE(play(42), play(43));
}

}  // namespace
