// Pages that move: a group that fades in, and the afterimage of what has gone. Both change
// only the picture; the objects keep their state and the pointer reaches the controls at once.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Afterimage.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiTestScene.h"
#include "engine/ui/UiTransition.h"

namespace {

using engine::Color;
using engine::Vec2;
using ui_test::UiTestScene;

// The middle of the 1280 x 720 screen in pixels; objects placed without an offset are centred on
// it.
constexpr Vec2 kCentre{640, 360};

TEST(CanvasGroupTest, NestedGroupsMultiplyTheirAlphaIntoWhatIsDrawnButNotIntoHits) {
    const struct {
        float outer, inner;
        /// The alpha the box is drawn with; below zero: not drawn at all.
        float drawn;
    } cases[] = {{1, 1, 1}, {0.5f, 1, 0.5f}, {0.5f, 0.5f, 0.25f}, {1, 0, -1}};
    for (const auto& c : cases) {
        UiTestScene ui;
        engine::SceneObject& outer = ui.place(ui.canvasObject, "Outer", {400, 400});
        outer.addComponent<engine::CanvasGroup>().setAlpha(c.outer);
        engine::SceneObject& inner = ui.place(outer, "Inner", {400, 400});
        inner.addComponent<engine::CanvasGroup>().setAlpha(c.inner);
        engine::Image& box = ui.box(inner, "Box", {100, 100}, {0, 0}, {1, 0, 0, 0.8f});

        // Collecting by hand gives the draw commands and the hit areas without rendering. Even
        // when the command list is empty the frame still answers the hit test, so what is drawn
        // and what can be hit must stay separate in it.
        engine::UiFrame frame;
        engine::UiCollector::collect(ui.test.scene(), 1280, 720, frame);
        if (c.drawn < 0) {
            EXPECT_TRUE(frame.commands.empty()) << c.outer << " " << c.inner;
        } else {
            // Outer and Inner carry no graphic, so the box is the one thing that draws.
            ASSERT_EQ(frame.commands.size(), 1u);
            // Two groups at 0.5 leave 0.25, and with the box's own 0.8 the drawn alpha is 0.2.
            EXPECT_FLOAT_EQ(frame.commands[0].color.a, 0.8f * c.drawn) << c.outer << " " << c.inner;
        }
        EXPECT_EQ(engine::UiCollector::hitTest(frame, kCentre), &box.sceneObject())
            << "a faded control still takes the pointer";
        EXPECT_FLOAT_EQ(box.color().a, 0.8f) << "the graphic keeps its own colour";
    }
}

TEST(UiTransitionTest, AFadeInShowsAtOnceSettlesInItsTimeAndTakesClicksFromTheFirstFrame) {
    UiTestScene ui;
    engine::SceneObject& page = ui.place(ui.canvasObject, "Page", {400, 400});
    engine::Image& panel = ui.box(page, "Panel", {400, 400}, {0, 0}, {1, 0, 0, 1});
    auto& button = panel.sceneObject().addComponent<engine::Button>();
    int clicks = 0;
    engine::Connection clicked = button.onClick().connect([&] { ++clicks; });
    ui.test.frames(1);

    constexpr float kSeconds = 0.15f;
    engine::UiTransition& fade = engine::UiTransition::fadeIn(page, kSeconds);
    ASSERT_TRUE(ui.input().click("Canvas/Page/Panel").ok());
    ui.test.frames(1);
    EXPECT_EQ(clicks, 1) << "the click on the first frame reaches the page";
    // The panel is pure red, so the red channel of the middle pixel tells how far the fade has
    // come.
    const float first = ui.renderer().pixelAt(640, 360).r;
    EXPECT_GT(first, 0.1f) << "something shows on the first frame";
    EXPECT_LT(first, 0.99f) << "and it comes in";
    EXPECT_EQ(panel.color(), (Color{1, 0, 0, 1})) << "the page's own look is final";

    float last = first;
    int frames = 1;
    // The cap of 60 frames ends the loop even if the fade never finishes; the check on the frame
    // count then fails instead of the test hanging.
    while (!fade.finished() && frames < 60) {
        ui.test.frames(1);
        ++frames;
        const float now = ui.renderer().pixelAt(640, 360).r;
        EXPECT_GE(now, last);
        last = now;
    }
    // At 60 frames a second 0.15 seconds are 9 frames; with one to spare the limit is 10.
    EXPECT_LE(frames, static_cast<int>(std::ceil(kSeconds * 60)) + 1);
    ui.test.frames(1);
    // The button is tinted for being selected now; the picture ends as the page looks.
    EXPECT_NEAR(ui.renderer().pixelAt(640, 360).r, panel.finalColor().r, 1.5f / 255)
        << "it ends as the page is";
}

// Red lies over blue, so the middle pixel tells the two apart: red is the picture of what has
// gone, blue is what was under it.
TEST(AfterimageTest, WhatHasGoneMeltsAwayTakesNoPointerAndEndsItself) {
    UiTestScene ui;
    engine::Image& under = ui.box(ui.canvasObject, "Under", {1280, 720}, {0, 0}, {0, 0, 1, 1});
    engine::SceneObject& gone = ui.place(ui.canvasObject, "Gone", {400, 400});
    ui.box(gone, "Panel", {400, 400}, {0, 0}, {1, 0, 0, 1});
    ui.test.frames(1);

    constexpr float kSeconds = 0.08f;
    // The picture has to be taken before the object is hidden, since a hidden one gives null, as
    // the last check shows. The weak handle does not keep the afterimage alive, so it turns empty
    // when the afterimage ends and the loop below can wait for that.
    const engine::Weak<engine::Afterimage> image =
        engine::Afterimage::leave(gone, ui.canvasObject, 0, kSeconds);
    ASSERT_TRUE(image);
    gone.setActive(false);
    // No frame has run since the object was hidden, so the raycast must not depend on the next
    // one, nor may the afterimage on top catch it.
    EXPECT_EQ(ui.dispatcher->raycast(kCentre), &under.sceneObject())
        << "the pointer reaches what is under it at once";
    ui.test.frames(1);
    EXPECT_GT(ui.renderer().pixelAt(640, 360).r, 0.3f) << "the picture stays for a moment";

    int frames = 1;
    while (image && frames < 60) {
        ui.test.frames(1);
        ++frames;
    }
    EXPECT_FALSE(image) << "the afterimage ends itself";
    // 0.08 seconds are 4.8 frames, rounded up to 5; with two to spare the limit is 7.
    EXPECT_LE(frames, static_cast<int>(std::ceil(kSeconds * 60)) + 2);
    ui.test.frames(1);
    const Color seen = ui.renderer().pixelAt(640, 360);
    EXPECT_FLOAT_EQ(seen.r, 0);
    EXPECT_FLOAT_EQ(seen.b, 1) << "nothing of it is left";

    EXPECT_EQ(engine::Afterimage::leave(gone, ui.canvasObject, 0, kSeconds), nullptr)
        << "what is hidden leaves no picture";
}

}  // namespace
