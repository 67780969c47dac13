#include <gtest/gtest.h>

#include <vector>

#include "engine/render/OcclusionPlan.h"

namespace {

using engine::OcclusionPlan;
using engine::PixelRect;

// How many of the visible pieces cover a pixel: 0 or 1 for a correct plan.
int timesCovered(std::span<const PixelRect> pieces, int x, int y) {
    int count = 0;
    for (const PixelRect& piece : pieces) {
        count += !piece.intersect({x, y, 1, 1}).empty() ? 1 : 0;
    }
    return count;
}

TEST(OcclusionPlanTest, OnlyOpaqueShapesDrawnLaterHideWhatIsBelowThem) {
    struct Case {
        const char* what;
        std::vector<OcclusionPlan::Shape> shapes;
        std::vector<bool> hidden;
    };
    const PixelRect board{10, 10, 20, 20};
    const PixelRect inside{12, 12, 5, 5};
    const Case cases[] = {
        {"an opaque cover hides what lies wholly under it",
         {{inside, true, false}, {board, true, true}},
         {true, false}},
        {"a translucent cover hides nothing",
         {{inside, true, false}, {board, false, true}},
         {false, false}},
        {"what is drawn after a cover stays visible",
         {{board, true, true}, {inside, true, false}},
         {false, false}},
        {"a shape sticking out of its cover stays visible",
         {{{5, 12, 10, 5}, false, false}, {board, true, true}},
         {false, false}},
        {"two covers side by side hide what spans them both",
         {{{15, 12, 10, 5}, false, false},
          {{10, 10, 10, 20}, true, true},
          {{20, 10, 10, 20}, true, true}},
         {true, false, false}},
        {"an empty shape is hidden and hides nothing",
         {{inside, false, false}, {{12, 12, 0, 5}, true, true}},
         {false, true}},
    };
    for (const Case& c : cases) {
        OcclusionPlan plan;
        for (const OcclusionPlan::Shape& shape : c.shapes) {
            plan.add(shape);
        }
        plan.solve();
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            EXPECT_EQ(plan.hidden(i), c.hidden[i]) << c.what << ", shape " << i;
        }
    }
}

TEST(OcclusionPlanTest, APartlyCoveredFillKeepsExactlyItsUncoveredPixelsOnce) {
    // A frame, then a board on it, then two cells on the board, one of them translucent, and
    // an image that hides nothing.
    OcclusionPlan plan;
    const PixelRect frame{0, 0, 40, 30};
    plan.add({frame, true, true});
    plan.add({{5, 5, 20, 20}, true, true});
    plan.add({{7, 7, 6, 6}, true, true});
    plan.add({{15, 7, 6, 6}, false, true});
    plan.add({{30, 2, 8, 8}, false, false});
    plan.solve();

    const std::span<const PixelRect> visible = plan.pieces(0);
    for (int y = -1; y <= frame.height; ++y) {
        for (int x = -1; x <= frame.width; ++x) {
            const bool inFrame = x >= 0 && y >= 0 && x < frame.width && y < frame.height;
            const bool underBoard = x >= 5 && y >= 5 && x < 25 && y < 25;
            ASSERT_EQ(timesCovered(visible, x, y), inFrame && !underBoard ? 1 : 0)
                << "frame pixel " << x << ", " << y;
        }
    }
    // The board loses only the opaque cell; the translucent one needs the board below it.
    const std::span<const PixelRect> board = plan.pieces(1);
    EXPECT_EQ(timesCovered(board, 8, 8), 0);
    EXPECT_EQ(timesCovered(board, 16, 8), 1);
    EXPECT_EQ(timesCovered(board, 5, 5), 1);
    // A shape that does not split keeps its whole bounds.
    ASSERT_EQ(plan.pieces(4).size(), 1u);
    EXPECT_EQ(plan.pieces(4)[0], (PixelRect{30, 2, 8, 8}));
}

}  // namespace
