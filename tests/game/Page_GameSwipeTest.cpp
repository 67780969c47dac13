// Swipes on the real page in play, through injected pointer presses and releases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameWorld.h"
#include "core/GameConst.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Image.h"

namespace {

using Board = Page_Game::Board;

/// One tile 2 in the second row and column: each move sends it to a different cell.
Board loneTile() {
    Board board{};
    board[1][1] = 2;
    return board;
}

struct DragCase {
    const char* name;
    float mx;  // the finger's movement: right is positive
    float my;  // down is positive
    slideVector expected;
};

// The recognised direction follows the game's own asymmetric rules, not the nearest axis.
const DragCase kDrags[] = {
    {"99 left", -99, 0, slideVector::nullVector},
    {"99 right", 99, 0, slideVector::nullVector},
    {"99 up", 0, -99, slideVector::nullVector},
    {"99 down", 0, 99, slideVector::nullVector},
    {"101 left", -101, 0, slideVector::left},
    {"101 right", 101, 0, slideVector::right},
    {"101 up", 0, -101, slideVector::up},
    {"101 down", 0, 101, slideVector::down},
    {"70 left 70 down", -70, 70, slideVector::left},
    {"70 left 70 up", -70, -70, slideVector::nullVector},
    {"70 right 70 up", 70, -70, slideVector::nullVector},
    {"70 right 70 down", 70, 70, slideVector::nullVector},
    {"200 left 150 down", -200, 150, slideVector::left},
    {"200 left 150 up", -200, -150, slideVector::nullVector},
    {"200 right 150 down", 200, 150, slideVector::nullVector},
    {"200 right 150 up", 200, -150, slideVector::nullVector},
    {"200 up 50 right", 50, -200, slideVector::up},
};

/// Where the lone tile ends up after each move.
std::pair<int, int> cellAfter(slideVector direction) {
    switch (direction) {
        case slideVector::left:
            return {1, 0};
        case slideVector::right:
            return {1, 3};
        case slideVector::up:
            return {0, 1};
        case slideVector::down:
            return {3, 1};
        case slideVector::nullVector:
            break;
    }
    return {1, 1};
}

class Page_GameSwipeTest : public GameWorld {};

TEST_F(Page_GameSwipeTest, DragsAreClassifiedByTheGamesRules) {
    startGame();
    for (const DragCase& drag : kDrags) {
        SCOPED_TRACE(drag.name);
        page->board = loneTile();
        page->currentVector = slideVector::nullVector;
        GameWorld::drag(kBoardCentre, drag.mx, drag.my);

        EXPECT_EQ(page->currentVector, drag.expected);
        if (drag.expected == slideVector::nullVector) {
            EXPECT_EQ(page->board, loneTile()) << "no move, no new tile";
            continue;
        }
        const auto [row, column] = cellAfter(drag.expected);
        EXPECT_EQ(page->board[row][column], 2);
        EXPECT_EQ(page->get_null_count(), 14) << "the tile moved and one new tile came";
    }
}

TEST_F(Page_GameSwipeTest, AReleaseWithoutAPressComparesWithTheLastRelease) {
    startGame();
    page->board = loneTile();
    drag(kBoardCentre, -150, 0);
    ASSERT_EQ(page->currentVector, slideVector::left);

    page->board = loneTile();
    releaseAt({kBoardCentre.x - 150, kBoardCentre.y - 150});
    EXPECT_EQ(page->currentVector, slideVector::up) << "150 up from the last release";
    EXPECT_EQ(page->board[0][1], 2);
}

TEST_F(Page_GameSwipeTest, NothingMovesWhileCoveredOrByKeys) {
    startGame();
    page->board = loneTile();
    GameConst::Passed() = true;  // as a result, exit or settings page over the board sets it
    drag(kBoardCentre, -150, 0);
    EXPECT_EQ(page->board, loneTile());
    EXPECT_EQ(page->currentVector, slideVector::nullVector);

    GameConst::Passed() = false;
    engine::Input& input = *app->app().runtime().stage<engine::Input>();
    for (engine::KeyCode key : {engine::KeyCode::LeftArrow, engine::KeyCode::RightArrow,
                                engine::KeyCode::UpArrow, engine::KeyCode::DownArrow}) {
        input.pressKey(key);
        app->frames(2);
    }
    EXPECT_EQ(page->board, loneTile()) << "the arrow keys do not move tiles";
}

TEST_F(Page_GameSwipeTest, ASwipeThatMovesNothingStillSoundsAndPlacesNoTile) {
    startGame();
    Board edge{};
    edge[1][0] = 2;
    page->board = edge;
    const int before = played("move");
    drag(kBoardCentre, -150, 0);
    EXPECT_EQ(page->currentVector, slideVector::left);
    EXPECT_EQ(page->board, edge);
    EXPECT_EQ(played("move"), before + 1);
}

// The last move fills the board and leaves no merge: the loss sounds once and the result
// page gets the final score.
TEST_F(Page_GameSwipeTest, TheLastMoveEndsTheGameWithTheScore) {
    StandInPage& result = standIn("Page_End");
    startGame();
    page->board = Board{{{8, 16, 8, 0}, {16, 32, 64, 32}, {32, 64, 32, 64}, {64, 32, 64, 32}}};
    page->score = 1234;
    drag(kBoardCentre, 150, 0);

    EXPECT_EQ(page->get_null_count(), 0);
    EXPECT_EQ(played("loss"), 1);
    EXPECT_TRUE(GameConst::Passed());
    EXPECT_TRUE(result.sceneObject().activeSelf()) << "the result page is open";
    EXPECT_EQ(result.scores, std::vector<int>{1234});
    EXPECT_EQ(traced("game over"), std::vector<std::string>{"game over score 1234"});
    app->frames(5);
    EXPECT_EQ(played("loss"), 1);
}

// A move with merges adds one accent over its move sound, that of its largest merge; a move
// without one sounds as before.
TEST_F(Page_GameSwipeTest, AMoveWithMergesAddsTheAccentOfItsLargest) {
    struct Case {
        const char* name;
        Board board;
        const char* accent;  // nullptr: none
    };
    const Case cases[] = {
        {"no merge", Board{{{2, 4, 0, 0}, {}, {}, {}}}, nullptr},
        {"2 and 2", Board{{{2, 2, 0, 0}, {}, {}, {}}}, "merge4.wav"},
        {"two merges, 16 the larger", Board{{{2, 2, 8, 8}, {4, 4, 0, 0}, {}, {}}}, "merge16.wav"},
        {"1024 and 1024", Board{{{1024, 1024, 0, 0}, {}, {}, {}}}, "merge2048.wav"},
    };
    startGame();
    engine::AudioSystem& audio = engine::AudioSystem::of(app->app().runtime());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->board = c.board;
        audio.clearPlayRecord();
        drag(kBoardCentre, -150, 0);
        std::vector<std::string> clips;
        for (const engine::PlayRecordEntry& entry : audio.playRecord()) {
            clips.push_back(entry.clip);
        }
        std::vector<std::string> expected{"move.wav"};
        if (c.accent != nullptr) {
            expected.push_back(c.accent);
        }
        // The 2048 banner's own sound comes with the 2048, before the move's.
        std::erase(clips, "win.wav");
        EXPECT_EQ(clips, expected);
    }
}

TEST_F(Page_GameSwipeTest, AMergedTilePopsAndSettles) {
    startGame();
    page->board = Board{{{2, 2, 0, 0}, {}, {}, {}}};
    drag(kBoardCentre, -150, 0);
    ASSERT_EQ(page->board[0][0], 4);
    engine::SceneObject& cell = page->boardImg[0][0]->sceneObject();
    // The pop's two 0.01 s loops are already under way in the frame that saw the release.
    EXPECT_GT(cell.transform().localScale().x, 1.0f);
    app->frames(3);
    EXPECT_FLOAT_EQ(cell.transform().localScale().x, 1.0f);
}

}  // namespace
