// The moves as they are drawn: copies of the tiles slide over the board while the cells
// already hold the new position, and no swipe waits for an animation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameWorld.h"
#include "engine/input/Input.h"
#include "engine/runtime/TweenStage.h"
#include "engine/ui/Image.h"
#include "game/BoardMotion.h"

namespace {

using Board = Page_Game::Board;

// The slides the overlay draws must land every tile where the board's own move puts it:
// for many boards and every direction, the tiles the slides predict are the board after the
// move, apart from the one new tile.
TEST(BoardMotionSlides, LandEveryTileWhereTheMovePutsIt) {
    struct Direction {
        BoardMotion::Toward toward;
        void (Page_Game::*move)();
    };
    const Direction directions[] = {{BoardMotion::Toward::left, &Page_Game::toLeft},
                                    {BoardMotion::Toward::right, &Page_Game::toRight},
                                    {BoardMotion::Toward::up, &Page_Game::toUp},
                                    {BoardMotion::Toward::down, &Page_Game::toBottom}};
    engine::Random random(7);
    Page_Game page;
    page.seedRandom(11);
    for (int round = 0; round < 300; ++round) {
        Board before{};
        for (auto& row : before) {
            for (int& cell : row) {
                const int pick = random.nextInt() % 5;
                cell = pick == 0 ? 0 : 1 << pick;  // few values, so merges are frequent
            }
        }
        for (const Direction& direction : directions) {
            page.board = before;
            page.addRandom = false;
            (page.*direction.move)();
            Board predicted{};
            for (const BoardMotion::Slide& slide :
                 BoardMotion::slidesOf(before, direction.toward)) {
                predicted[slide.toRow][slide.toColumn] += before[slide.fromRow][slide.fromColumn];
            }
            int newTiles = 0;
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 4; ++column) {
                    if (predicted[row][column] == 0 && page.board[row][column] != 0) {
                        ++newTiles;
                        continue;
                    }
                    ASSERT_EQ(predicted[row][column], page.board[row][column])
                        << "round " << round << " cell " << row << "," << column;
                }
            }
            EXPECT_LE(newTiles, 1);
        }
    }
}

class BoardMotionTest : public GameWorld {
protected:
    engine::SceneObject* overlay() const { return child("Tran_Game/gameRoot/Motion"); }

    /// The overlay's shown pieces named `name` (copies keep the name of the cell they copy).
    std::vector<engine::SceneObject*> shownPieces(const std::string& name) const {
        std::vector<engine::SceneObject*> found;
        if (engine::SceneObject* root = overlay()) {
            for (size_t i = 0; i < root->childCount(); ++i) {
                engine::SceneObject* piece = root->child(i);
                if (piece->activeSelf() && !piece->destroyPending() &&
                    (name.empty() || piece->name() == name)) {
                    found.push_back(piece);
                }
            }
        }
        return found;
    }

    float cellX(int row, int column) const {
        return page->boardImg[row][column]->sceneObject().transform().localPosition().x;
    }
};

TEST_F(BoardMotionTest, TheFirstFrameShowsTheTileOnItsWayAndThenItRests) {
    startGame();
    page->board = Board{};
    page->board[1][3] = 2;
    drag(kBoardCentre, -150, 0);
    ASSERT_EQ(page->board[1][0], 2) << "the board holds the new position at once";

    const std::vector<engine::SceneObject*> moving = shownPieces("Img_icon7");
    ASSERT_EQ(moving.size(), 1u) << "a copy of the tile leaves its old cell";
    const float x = moving[0]->transform().localPosition().x;
    EXPECT_LT(x, cellX(1, 3)) << "it is already under way";
    EXPECT_GT(x, cellX(1, 0)) << "it has not arrived yet";
    EXPECT_FALSE(shownPieces("Cell4").empty()) << "the cell it heads for is covered";

    seconds(0.5);
    EXPECT_TRUE(shownPieces("").empty()) << "nothing is left over the board";
    EXPECT_EQ(app->app().runtime().stage<engine::TweenStage>()->activeCount(), 0u)
        << "no animation keeps running";
}

TEST_F(BoardMotionTest, AMergeBouncesAfterTheSlideAndTheNewTileGrows) {
    startGame();
    page->board = Board{{{0, 0, 2, 2}, {}, {}, {}}};
    drag(kBoardCentre, -150, 0);
    ASSERT_EQ(page->board[0][0], 4);
    // Img_icon0 is both the bounce of the merged tile and the copy of the board's cell 0.
    app->frames(7);  // just past the slide
    bool swollen = false;
    for (engine::SceneObject* piece : shownPieces("Img_icon0")) {
        swollen |= piece->transform().localScale().x > 1.0f;
    }
    EXPECT_TRUE(swollen) << "the merged tile bounces once it has arrived";
    seconds(0.5);
    EXPECT_TRUE(shownPieces("").empty());
}

// A pop cut short by the next move ends at the tile's normal size: the second merge into
// the same cell comes in the frame after the first, while its pop is under way.
TEST_F(BoardMotionTest, APopInterruptedByTheNextMoveEndsAtNormalScale) {
    startGame();
    page->board = Board{{{2, 2, 0, 0}, {}, {}, {}}};
    drag(kBoardCentre, -150, 0);
    engine::SceneObject& cell = page->boardImg[0][0]->sceneObject();
    ASSERT_GT(cell.transform().localScale().x, 1.0f) << "the first pop is running";

    page->board = Board{{{4, 4, 0, 0}, {}, {}, {}}};
    releaseAt({kBoardCentre.x - 300, kBoardCentre.y});
    ASSERT_EQ(page->board[0][0], 8);
    seconds(1);
    EXPECT_FLOAT_EQ(cell.transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(cell.transform().localScale().y, 1.0f);
}

// Swipes during an animation are neither lost nor late: the same ten swipes end on the
// same board and score whatever their pace.
TEST_F(BoardMotionTest, FastAndSlowSwipesEndOnTheSameBoard) {
    struct Pace {
        const char* name;
        int framesApart;
    };
    const Pace paces[] = {{"one a frame", 1}, {"30 ms apart", 2}, {"1 s apart", 60}};
    // Releases that walk round a square, each 150 pixels from the last: left, up, right, down.
    const engine::Vec2 steps[] = {{-150, 0}, {0, -150}, {150, 0}, {0, 150}};
    const Board start{{{2, 2, 4, 0}, {0, 4, 0, 2}, {2, 0, 0, 2}, {4, 0, 2, 0}}};

    startGame();
    std::vector<Board> ends;
    std::vector<int> scores;
    for (const Pace& pace : paces) {
        SCOPED_TRACE(pace.name);
        engine::Vec2 at = kBoardCentre;
        engine::Input& input = *app->app().runtime().stage<engine::Input>();
        input.pointerUp(at);  // the release the first swipe is measured from
        app->frames(1);
        seconds(0.5);
        page->seedRandom(99);
        page->reset_game();  // the same tasks, with no progress yet
        page->board = start;
        page->score = 0;
        trace.clear();
        for (int swipe = 0; swipe < 10; ++swipe) {
            at = at + steps[swipe % 4];
            input.pointerUp(at);
            app->frames(pace.framesApart);
        }
        EXPECT_EQ(traced("swipe").size(), 10u) << "every swipe made its move";
        seconds(0.5);
        ends.push_back(page->board);
        scores.push_back(page->score);
        EXPECT_TRUE(shownPieces("").empty());
        for (const auto& row : page->boardImg) {
            for (const auto& image : row) {
                EXPECT_FLOAT_EQ(image->sceneObject().transform().localScale().x, 1.0f);
            }
        }
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[1], ends[2]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(scores[1], scores[2]);
}

}  // namespace
