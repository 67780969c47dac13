// The benchmark's reading of a played game: which frames drew which swipe, and which swipes
// count (see bench/perf/SwipeFrames.h).

#include <gtest/gtest.h>

#include <vector>

#include "SwipeFrames.h"

namespace {

// One game's output as the program writes it, with a note on what each swipe shows.
constexpr const char* kGame = R"(trace: swipe left | 2 0 | 0 0 | score 0
frame drawn at 1000 ms cpu 9.0 ms
frame drawn at 1017 ms cpu 9.0 ms
[12:00:01.000] [info] a log line between frames
trace: swipe up | 4 0 | 0 2 | score 4
frame drawn at 2000 ms cpu 1.5 ms
frame drawn at 2017 ms cpu 0.5 ms
frame drawn at 2034 ms cpu 0.4 ms
frame drawn at 2600 ms cpu 7.0 ms
frame drawn at 2617 ms cpu 7.0 ms
trace: swipe right | 4 0 | 0 2 | score 4
trace: swipe down | 0 0 | 4 2 | score 4
frame drawn at 3000 ms cpu 1.0 ms
frame drawn at 3017 ms cpu 0.6 ms
trace: swipe left | 0 0 | 4 2 | score 4 2
frame drawn at 4000 ms cpu 2.0 ms
frame drawn at 4017 ms cpu 0.5 ms
trace: swipe up | 4 2 | 0 0 | score 4
frame drawn at 4034 ms cpu 3.0 ms
frame drawn at 5000 ms cpu 0.9 ms
trace: swipe right | 0 0 | 4 2 | score 4
frame drawn at 5017 ms cpu 1.2 ms
frame drawn at 5034 ms cpu oops ms
trace: swipe down | 0 0 | 2 4 | score 4
)";

// 1 left: the warm-up. 2 up: counted; its run of frames ends at the pause, so the two frames
// at 2600 ms (a banner) are not its. 3 right: the board did not change. 4 down: counted.
// 5 left: counted. 6 up: came while the left's frames were still being drawn. 7 right:
// counted; the frame at 5000 ms (the press closing a bubble) came after a pause and is
// neither swipe's. 8 down: moved but drew nothing.
TEST(SwipeFramesTest, CountsTheSettledSwipesThatMovedWithTheirOwnFramesOnly) {
    SwipeFrames swipes;
    swipes.read(kGame);
    EXPECT_EQ(swipes.swipes(), 8);
    EXPECT_EQ(swipes.unmoved(), 1);
    EXPECT_EQ(swipes.unsettled(), 1);
    EXPECT_EQ(swipes.undrawn(), 1);
    EXPECT_EQ(swipes.frameCpuMs(), (std::vector<double>{1.5, 0.5, 0.4, 1.0, 0.6, 2.0, 0.5, 1.2}));
    EXPECT_EQ(swipes.firstFrameCpuMs(), (std::vector<double>{1.5, 1.0, 2.0, 1.2}));
    EXPECT_EQ(swipes.framesPerSwipe(), (std::vector<double>{3, 2, 2, 1}));
}

// Runs are read one after the other: each has its own first swipe and its own clock. The
// second run's first swipe follows a pause in the first run's drawing and changes the board,
// so only its being a warm-up keeps it out.
TEST(SwipeFramesTest, EachRunHasItsOwnWarmUpAndClock) {
    SwipeFrames swipes;
    swipes.read(
        "trace: swipe left | 2 | score 0\nframe drawn at 900 ms cpu 5 ms\n"
        "trace: swipe up | 4 | score 4\nframe drawn at 2000 ms cpu 1 ms\n"
        "frame drawn at 3000 ms cpu 7 ms\n");
    swipes.read(
        "trace: swipe left | 8 | score 0\nframe drawn at 500 ms cpu 6 ms\n"
        "trace: swipe up | 16 | score 8\nframe drawn at 1500 ms cpu 2 ms\n");
    EXPECT_EQ(swipes.swipes(), 4);
    EXPECT_EQ(swipes.frameCpuMs(), (std::vector<double>{1, 2}));
}

// The floor's percentiles: the element at fraction x count of the sorted values.
TEST(SwipeFramesTest, PercentilesPickTheFloorsElement) {
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) {
        hundred.push_back(i);
    }
    struct Case {
        std::vector<double> values;
        double fraction;
        double expected;
    };
    const Case cases[] = {
        {{}, 0.5, -1},        {{7}, 0.99, 7},     {{3, 1, 2, 4}, 0.5, 3},
        {hundred, 0.99, 100}, {hundred, 0.5, 51},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwipeFrames::percentile(c.values, c.fraction), c.expected)
            << c.values.size() << " values at " << c.fraction;
    }
}

}  // namespace
