/*
 * Adds pixel rectangles to a damage region, settles it, and checks what is left: the expected
 * number of rectangles, no two of them overlapping, and every added pixel still covered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DamageRegion.h"

namespace {

using engine::DamageRegion;
using engine::PixelRect;

TEST(DamageRegionTest, SettledRectanglesNeverOverlapAndHoldEveryDamagedPixel) {
    struct Case {
        const char* what;
        std::vector<PixelRect> added;
        size_t settled;
    };
    // In the chained case {0, 0, 10, 10} and {8, 8, 14, 4} join to 22 x 12, which reaches the box
    // at x = 20 and the one at y = 11, giving 30 x 15.
    const Case cases[] = {
        {"apart they stay apart", {{0, 0, 10, 10}, {20, 0, 10, 10}}, 2},
        {"touching edges do not overlap", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 2},
        {"overlapping ones merge", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 1},
        // The first two merge into a box that reaches the third, added before either.
        {"a merged box swallows what it reaches",
         {{0, 11, 4, 4}, {0, 0, 10, 10}, {20, 0, 10, 10}, {8, 8, 14, 4}},
         1},
        {"empty ones are dropped", {{0, 0, 0, 10}, {3, 3, 5, 0}}, 0},
    };
    for (const Case& c : cases) {
        DamageRegion region;
        for (const PixelRect& rect : c.added) {
            region.add(rect);
        }
        region.settle();
        EXPECT_EQ(region.rects().size(), c.settled) << c.what;
        for (size_t i = 0; i < region.rects().size(); ++i) {
            for (size_t j = i + 1; j < region.rects().size(); ++j) {
                EXPECT_TRUE(region.rects()[i].intersect(region.rects()[j]).empty()) << c.what;
            }
        }
        // Empty rectangles hold no pixels, so they need no cover.
        for (const PixelRect& rect : c.added) {
            EXPECT_TRUE(rect.empty() || region.holds(rect)) << c.what;
        }
    }
}

}  // namespace
