// The points of a move rise from the score and fade; a move that scores nothing shows none.

#include <gtest/gtest.h>

#include "GameWorld.h"
#include "engine/ui/Text.h"

namespace {

// Sets a board, swipes it once and looks at the floating label that shows the points gained. The
// label counts as shown only while it exists, is active and is not waiting to be destroyed.
class ScoreFloatTest : public GameWorld {
protected:
    static constexpr const char* kGain = "Tran_Game/panel/Txt_ScoreGain";
    bool gainShown() const {
        const engine::SceneObject* gain = child(kGain);
        return gain != nullptr && gain->activeSelf() && !gain->destroyPending();
    }
};

TEST_F(ScoreFloatTest, AScoringMoveShowsItsPointsRisingAndFading) {
    startGame();
    // A swipe left merges 8 + 8 into 16 and 2 + 2 into 4, which makes 20 points.
    page->board = Page_Game::Board{{{8, 8, 2, 2}, {}, {}, {}}};
    drag(kBoardCentre, -150, 0);
    ASSERT_EQ(page->score, 20);
    ASSERT_TRUE(gainShown());
    EXPECT_EQ(textOf(kGain), "+20");
    EXPECT_EQ(textOf("Tran_Game/panel/Txt_Score"), "20") << "the score itself changed at once";
    const engine::SceneObject* gain = child(kGain);
    const float startY = gain->transform().localPosition().y;
    app->frames(10);
    ASSERT_TRUE(gainShown());
    EXPECT_GT(child(kGain)->transform().localPosition().y, startY) << "it rises";
    EXPECT_LT(child(kGain)->getComponent<engine::Text>()->color().a, 1.0f) << "and fades";
    seconds(1);
    EXPECT_FALSE(gainShown()) << "and goes";
}

TEST_F(ScoreFloatTest, AMoveWithoutPointsShowsNone) {
    startGame();
    // The lone 2 slides across the row, so the move is valid but merges nothing and earns no
    // points.
    page->board = Page_Game::Board{{{0, 0, 0, 2}, {}, {}, {}}};
    drag(kBoardCentre, -150, 0);
    EXPECT_FALSE(gainShown());
}

}  // namespace
