#include "engine/runtime/Screen.h"

#include <gtest/gtest.h>

namespace {

// A phone turned from wide to upright or back turns the picture with it; a resize that keeps
// the orientation, or a square window, keeps the render resolution as chosen.
TEST(ScreenTest, TheRenderResolutionTurnsWithTheScreen) {
    struct Case {
        const char* what;
        int renderWidth, renderHeight, screenWidth, screenHeight;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"wide to upright", 1281, 720, 1080, 1920, 720, 1281},
        {"upright to wide", 720, 1280, 1280, 720, 1280, 720},
        {"a larger wide window", 1281, 720, 1920, 1080, 1281, 720},
        {"a taller upright window", 1080, 2340, 1080, 2400, 1080, 2340},
        {"a square window", 1280, 720, 1000, 1000, 1280, 720},
    };
    for (const Case& c : cases) {
        engine::Screen screen(c.renderWidth, c.renderHeight);
        screen.setResolution(c.renderWidth, c.renderHeight, false);
        screen.setCurrentResolution(c.screenWidth, c.screenHeight);
        EXPECT_EQ(screen.renderWidth(), c.expectedWidth) << c.what;
        EXPECT_EQ(screen.renderHeight(), c.expectedHeight) << c.what;
        EXPECT_EQ(screen.width(), c.screenWidth) << c.what;
    }
}

}  // namespace
