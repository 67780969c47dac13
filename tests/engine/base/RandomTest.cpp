#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using engine::Random;

/// A mixed run of every kind of draw, as the game makes them.
std::vector<double> drawMixed(Random& random, int count) {
    std::vector<double> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(random.nextInt());
        draws.push_back(random.range(0, 16));
        draws.push_back(random.range(-1.5f, 1.5f));
    }
    return draws;
}

TEST(RandomTest, SameSeedGivesTheSameDraws) {
    for (uint64_t seed : {uint64_t{0}, uint64_t{1}, uint64_t{42}, UINT64_MAX}) {
        SCOPED_TRACE(seed);
        Random first(seed);
        Random second(seed);
        const std::vector<double> draws = drawMixed(first, 500);
        EXPECT_EQ(drawMixed(second, 500), draws);

        second.reseed(seed);
        EXPECT_EQ(drawMixed(second, 500), draws);
    }
}

TEST(RandomTest, DifferentSeedsGiveDifferentDraws) {
    Random first(1);
    Random second(2);
    EXPECT_NE(drawMixed(first, 20), drawMixed(second, 20));

    Random unseeded;
    Random otherUnseeded;
    EXPECT_NE(drawMixed(unseeded, 20), drawMixed(otherUnseeded, 20));
}

// Scripts recorded with --seed must replay the same game on every platform and standard library,
// so the first draws of one seed are pinned here. The values come from a separate model of the
// standard's mt19937_64 followed by rejection below the bound and a remainder.
TEST(RandomTest, DrawsOfASeedAreStable) {
    Random random(2048);
    std::vector<int> draws;
    for (int i = 0; i < 4; ++i) {
        draws.push_back(random.nextInt());
    }
    draws.push_back(random.range(0, 16));
    draws.push_back(random.range(-100, 100));
    EXPECT_EQ(draws, (std::vector<int>{1187625500, 1989261062, 708833125, 532804027, 0, -25}));
}

TEST(RandomTest, NextIntStaysBelowTwoToTheThirtyOneMinusOne) {
    Random random(7);
    int smallest = INT_MAX;
    int largest = 0;
    std::map<int, int> modThree;
    for (int i = 0; i < 30000; ++i) {
        const int draw = random.nextInt();
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, INT_MAX);
        smallest = std::min(smallest, draw);
        largest = std::max(largest, draw);
        ++modThree[draw % 3];
    }
    // The whole range is reached, and a new tile is a 4 about one time in three.
    EXPECT_LT(smallest, INT_MAX / 1000);
    EXPECT_GT(largest, INT_MAX - INT_MAX / 1000);
    for (int rest = 0; rest < 3; ++rest) {
        EXPECT_NEAR(modThree[rest], 10000, 400) << rest;
    }
}

struct IntRange {
    int min;
    int max;
};

TEST(RandomTest, IntRangeStaysInBoundsAndReachesEveryValue) {
    Random random(11);
    for (IntRange r : {IntRange{0, 16}, IntRange{1, 2}, IntRange{-5, 5}, IntRange{1, 11},
                       IntRange{INT_MAX - 3, INT_MAX}, IntRange{INT_MIN, INT_MIN + 2}}) {
        SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
        const int64_t span = int64_t{r.max} - r.min;
        const int drawsPerValue = 1000;
        std::map<int, int> counts;
        for (int64_t i = 0; i < span * drawsPerValue; ++i) {
            const int draw = random.range(r.min, r.max);
            ASSERT_GE(draw, r.min);
            ASSERT_LT(draw, r.max);
            ++counts[draw];
        }
        ASSERT_EQ(static_cast<int64_t>(counts.size()), span);
        for (const auto& [value, count] : counts) {
            EXPECT_NEAR(count, drawsPerValue, drawsPerValue / 5) << value;
        }
    }
}

TEST(RandomTest, FullIntRangeReachesBothSigns) {
    Random random(13);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 100; ++i) {
        const int draw = random.range(INT_MIN, INT_MAX);
        ASSERT_LT(draw, INT_MAX);
        negative = negative || draw < 0;
        positive = positive || draw > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, EmptyRangesGiveTheirMinimum) {
    Random random(5);
    EXPECT_EQ(random.range(10, 10), 10);
    EXPECT_EQ(random.range(10, 3), 10);
    EXPECT_EQ(random.range(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(random.range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.range(2.5f, -1.0f), 2.5f);
}

struct FloatRange {
    float min;
    float max;
};

TEST(RandomTest, FloatRangeCoversItsWholeInterval) {
    Random random(17);
    for (FloatRange r : {FloatRange{0.0f, 1.0f}, FloatRange{-2.5f, 2.5f}, FloatRange{5.0f, 10.0f},
                         FloatRange{-FLT_MAX, FLT_MAX}}) {
        SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
        float lowest = r.max;
        float highest = r.min;
        for (int i = 0; i < 2000; ++i) {
            const float draw = random.range(r.min, r.max);
            ASSERT_GE(draw, r.min);
            ASSERT_LE(draw, r.max);
            lowest = std::min(lowest, draw);
            highest = std::max(highest, draw);
        }
        // Each end is approached to within a hundredth of the width (in double: the widest
        // range's width does not fit in a float).
        const double width = double{r.max} - double{r.min};
        EXPECT_LT(double{lowest} - r.min, width / 100);
        EXPECT_GT(double{highest} - r.min, width * 99 / 100);
    }
}

}  // namespace
