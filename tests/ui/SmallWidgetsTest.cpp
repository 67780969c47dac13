// The frame-rate meter and the test button handler.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/TemplateLoader.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "support/TestApp.h"
#include "ui/FPS.h"
#include "ui/FPSLabel.h"
#include "ui/GameUiScene.h"

namespace {

TEST(FPSTest, SamplesTheFramesOfEachIntervalOfRealTime) {
    struct Case {
        double frameSeconds;
        float interval;
        int frames;
        float expectedRate;
        int expectedCounted;
    };
    // A rate is the frames counted divided by the time they took, and the count then restarts.
    // Three frames of 0.05 s give 3 / 0.15 = 20; five of 0.25 s give 5 / 1.25 = 4. With nine
    // frames of 1/60 s, the first seven close an interval and two are left counted.
    const Case cases[] = {
        // 0.1 s passes after the 6th frame; the 7th is the first past it.
        {1.0 / 60, 0.1f, 6, 0, 6}, {1.0 / 60, 0.1f, 7, 60, 0}, {1.0 / 60, 0.1f, 9, 60, 2},
        {0.05, 0.1f, 3, 20, 0},    {0.25, 1.0f, 5, 4, 0},
    };
    for (const Case& c : cases) {
        // A new app for each case keeps time and frames of one from reaching the next; the
        // services are hosted before the meter is used.
        testing_support::TestApp test;
        test.hostGameServices();
        FPS meter;
        meter._UpdateInterval = c.interval;
        meter.Init();
        for (int i = 0; i < c.frames; ++i) {
            // The app steps first, so that Update sees the time of the frame it counts.
            test.app().step(c.frameSeconds);
            meter.Update();
        }
        EXPECT_NEAR(meter._FPS, c.expectedRate, 0.01) << c.frameSeconds << " x " << c.frames;
        EXPECT_EQ(meter._Frames, c.expectedCounted) << c.frameSeconds << " x " << c.frames;
    }
}

TEST(FPSTest, TheLabelShowsTheRateInItsShortestForm) {
    EXPECT_EQ(FPS::rateText(60.0f), "60");
    EXPECT_EQ(FPS::rateText(59.88024f), "59.88024");
    EXPECT_EQ(FPS::rateText(0.0f), "0");

    testing_support::TestApp test;
    test.hostGameServices();
    FPSLabel& label = FPSLabel::create(test.scene().createObject("FPS"));
    // The rate stays 0 until a first interval has closed, so the label needs several frames before
    // its text can be checked.
    test.frames(12);
    const auto* text = test.scene().find("FPS/Txt_FPS")->getComponent<engine::Text>();
    EXPECT_EQ(text->text(), "60");
    EXPECT_NEAR(label.meter()._FPS, 60, 0.01);
}

TEST(ExitTest, APressOnItsButtonWritesTheLine) {
    ui_test::GameUiScene ui;
    auto loaded =
        engine::TemplateLoader::load("Dev", R"({"name": "Btn_Test", "rect": {"size": [200, 80]},
                   "components": [{"type": "Image"}, {"type": "Button"}, {"type": "Exit"}]})",
                                     ui.app().runtime().componentTypes(), {});
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ui.canvasObject.addChild(loaded.value()->clone());
    ui.test.frames(1);
    // Capturing starts after the page is set up, so the count covers just what the click causes.
    engine::LogCapture log;
    ASSERT_TRUE(ui.input().click("Canvas/Btn_Test").ok());
    ui.test.frames(2);
    EXPECT_EQ(log.count("你点击了按钮"), 1);
}

}  // namespace
