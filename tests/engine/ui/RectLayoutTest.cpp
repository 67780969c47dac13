/*
 * Checks how a layout turns anchors, pivot, size delta and anchored position into a rectangle, and
 * how a canvas scales its units to pixels. The tests build objects with UiTestScene::place, read
 * back the rectangle, size and anchored position, and use UiCollector::localToPixel to see where a
 * point lands on the screen. Layout units have y pointing up while pixels count downwards, so a
 * positive y offset gives a smaller pixel row. After a parent grows or the screen turns, a frame
 * runs before transforms are read, while sizes are also read straight after a change of the
 * parent.
 */
#include <gtest/gtest.h>

#include "engine/scene/RectLayout.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiTestScene.h"

namespace {

using engine::Rect;
using engine::RectLayout;
using engine::Vec2;
using ui_test::UiTestScene;

// One row of the table: five placement values go in, two results are checked. The rectangle has
// the pivot at its origin, so x is -pivot.x * width and y is -pivot.y * height, wherever the
// object stands. Pivot (0, 1) with 80 x 40 gives x 0 and y -40.
struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expectedRect;  // in the object's own units, pivot at the origin
    Vec2 expectedPixelCenter;
};

// The parent is a 400 x 200 box centred on the screen: pixels 440..840 across, 260..460 down.
TEST(RectLayoutTest, ResolvesAnchoredRectanglesWithinTheParent) {
    // The size is the parent's size times the anchor span, plus the size delta. With anchors 0 to
    // 1 and a delta of -20 the width is 400 - 20 = 380, and half of it lies left of the pivot, at
    // -190. For the left half the span is 0.5, so the width is 400 * 0.5 = 200 and the middle lies
    // 100 left of the parent's: pixel 540.
    const LayoutCase cases[] = {
        {"centred fixed size",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         {-50, -25, 100, 50},
         {640, 360}},
        {"centred, moved right and up",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {30, 20},
         {-50, -25, 100, 50},
         {670, 340}},
        {"stretched over the parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {-200, -100, 400, 200},
         {640, 360}},
        {"stretched with a 10 unit margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -20},
         {0, 0},
         {-190, -90, 380, 180},
         {640, 360}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {80, 40},
         {10, -10},
         {0, -40, 80, 40},
         {440 + 10 + 40, 260 + 10 + 20}},
        {"bottom-right corner, pivot bottom-right",
         {1, 0},
         {1, 0},
         {1, 0},
         {80, 40},
         {0, 0},
         {-80, 0, 80, 40},
         {840 - 40, 460 - 20}},
        {"stretched across the top strip",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 30},
         {0, 0},
         {-200, -30, 400, 30},
         {640, 260 + 15}},
        {"left half by anchors",
         {0, 0},
         {0.5f, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {-100, -100, 200, 200},
         {540, 360}},
    };
    for (const LayoutCase& c : cases) {
        // Each row gets a fresh scene, so no object of an earlier row is left on the canvas.
        UiTestScene ui;
        engine::SceneObject& parent = ui.place(ui.canvasObject, "Parent", {400, 200});
        engine::SceneObject& child = ui.place(parent, "Child", c.sizeDelta, c.anchoredPosition,
                                              c.anchorMin, c.anchorMax, c.pivot);
        const Rect rect = child.getComponent<RectLayout>()->rect();
        EXPECT_EQ(rect, c.expectedRect) << c.what << ": got " << rect.x << ", " << rect.y << ", "
                                        << rect.width << " x " << rect.height;
        // The rectangle does not tell where the object stands, so its centre is also followed to
        // the screen: an offset of (30, 20) takes it from (640, 360) to (670, 340).
        const Vec2 center = engine::UiCollector::localToPixel(child, rect.center());
        EXPECT_NEAR(center.x, c.expectedPixelCenter.x, 1e-3) << c.what;
        EXPECT_NEAR(center.y, c.expectedPixelCenter.y, 1e-3) << c.what;
    }
}

// The transform and the anchored position describe the same place, so a write to either one has to
// show in the other.
TEST(RectLayoutTest, TransformKeepsThePivotPositionAndOutsideMovesFollowTheAnchoredPosition) {
    UiTestScene ui;
    engine::SceneObject& parent = ui.place(ui.canvasObject, "Parent", {400, 200});
    engine::SceneObject& child =
        ui.place(parent, "Child", {80, 40}, {10, -10}, {0, 1}, {0, 1}, {0, 1});
    auto& layout = *child.getComponent<RectLayout>();
    // The pivot sits 10 right of the parent's left edge (-200) and 10 below its top (100).
    EXPECT_EQ(child.transform().localPosition().xy(), (Vec2{-190, 90}));

    child.transform().setLocalPosition({0, 0, 0});
    // The anchor is the parent's top-left corner at (-200, 100), so a pivot at (0, 0) is 200 right
    // of it and 100 below it.
    EXPECT_EQ(layout.anchoredPosition(), (Vec2{200, -100}));
    EXPECT_EQ(child.transform().localPosition().xy(), (Vec2{0, 0}));

    // The parent grows: the child stays at its anchored place, now further out.
    parent.getComponent<RectLayout>()->setSizeDelta({600, 200});
    // The frame lets the child's transform catch up. The parent's left edge is now at -300, so the
    // pivot comes to -300 + 200 = -100; the height has not changed and y stays 0.
    ui.test.frames(1);
    EXPECT_EQ(child.transform().localPosition().xy(), (Vec2{-100, 0}));
}

TEST(RectLayoutTest, SetSizeKeepsAnchorsAndStretchedRectanglesGrowWithTheParent) {
    UiTestScene ui;
    engine::SceneObject& parent = ui.place(ui.canvasObject, "Parent", {400, 200});
    engine::SceneObject& child = ui.place(parent, "Child", {0, 0}, {}, {0, 0}, {1, 1});
    auto& layout = *child.getComponent<RectLayout>();
    // With stretched anchors the delta is the difference to the parent's size: 100 - 400 = -300
    // and 50 - 200 = -150.
    layout.setSize({100, 50});
    EXPECT_EQ(layout.sizeDelta(), (Vec2{-300, -150}));
    EXPECT_EQ(layout.size(), (Vec2{100, 50}));
    // The stored delta stays, so the child becomes 500 - 300 = 200 by 300 - 150 = 150. No frame
    // runs in between: size() has to answer from the parent's present size.
    parent.getComponent<RectLayout>()->setSizeDelta({500, 300});
    EXPECT_EQ(layout.size(), (Vec2{200, 150}));
}

TEST(RectLayoutTest, RootCanvasCoversTheRenderAreaInReferenceUnits) {
    using Match = engine::Canvas::ScreenMatch;
    struct Case {
        int width, height;
        Match match;
        Vec2 expectedSize;
        float expectedScale;
    };
    // The scale comes from the two ratios of the screen to the 1280 x 720 reference. Blend gives
    // their geometric mean here: for 2560 x 720 the ratios 2 and 1 make the square root of 2.
    // Expand takes the smaller one: for 1024 x 768 that is 0.8 rather than 1.067, and the height
    // becomes 768 / 0.8 = 960 units.
    const Case cases[] = {
        {1280, 720, Match::Blend, {1280, 720}, 1},
        {1920, 1080, Match::Blend, {1280, 720}, 1.5f},
        {640, 360, Match::Blend, {1280, 720}, 0.5f},
        // Twice as wide: the blend of width and height keeps both axes in view.
        {2560, 720, Match::Blend, {2560 / 1.41421356f, 720 / 1.41421356f}, 1.41421356f},
        // Expanding keeps the whole reference area in view whatever the screen's shape.
        {1920, 1080, Match::Expand, {1280, 720}, 1.5f},
        {2560, 720, Match::Expand, {2560, 720}, 1},
        {720, 1280, Match::Expand, {1280, 1280 / 0.5625f}, 0.5625f},
        {1024, 768, Match::Expand, {1280, 960}, 0.8f},
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        ui.canvas.setScreenMatch(c.match);
        ui.app().runtime().screen().setResolution(c.width, c.height, false);
        // Stretched with no margin, this child is exactly as large as the canvas, so its size
        // stands for the canvas size in units.
        engine::SceneObject& full = ui.place(ui.canvasObject, "Full", {0, 0}, {}, {0, 0}, {1, 1});
        const Vec2 size = full.getComponent<RectLayout>()->size();
        EXPECT_NEAR(size.x, c.expectedSize.x, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(size.y, c.expectedSize.y, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(ui.canvas.scaleFactor(), c.expectedScale, 1e-4);
    }
}

// A canvas with an upright design size lays out in it on a render area taller than wide, and
// layouts there use their upright placement; a screen that turns takes the render area along.
TEST(RectLayoutTest, UprightPlacementsRuleWhileTheCanvasIsUpright) {
    // The expected centre is the middle of the screen plus the offset times the scale. On 1080 x
    // 2340 the ratios are 1.5 and 1.83, the smaller one counts, and 300 units below the centre is
    // 1170 + 450 = 1620. Without an upright size the wide placement stays in force: 360 + 100 *
    // 0.5625 = 416.25.
    struct Case {
        const char* what;
        // A size of {0, 0} means that the canvas has no upright design size.
        Vec2 uprightReference;
        int screenWidth, screenHeight;
        float expectedScale;
        Vec2 expectedPixelCenter;
        float expectedPixelWidth;
    };
    // Wide: 200 units at 100 right of the centre. Upright: 600 units at 300 below it.
    const Case cases[] = {
        {"wide screen", {720, 1280}, 1280, 720, 1, {740, 360}, 200},
        {"wide screen at twice the size", {720, 1280}, 2560, 1440, 2, {1480, 720}, 400},
        {"upright screen", {720, 1280}, 720, 1280, 1, {360, 940}, 600},
        {"taller upright screen", {720, 1280}, 1080, 2340, 1.5f, {540, 1620}, 900},
        {"a canvas without an upright size", {0, 0}, 720, 1280, 0.5625f, {416.25f, 640}, 112.5f},
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        ui.canvas.setScreenMatch(engine::Canvas::ScreenMatch::Expand);
        ui.canvas.setUprightReferenceResolution(c.uprightReference);
        ui.app().runtime().screen().setResolution(1280, 720, false);
        engine::SceneObject& object = ui.place(ui.canvasObject, "Board", {200, 200}, {100, 0});
        auto& layout = *object.getComponent<RectLayout>();
        // The five values follow the order of LayoutCase: both anchors, pivot, size delta,
        // anchored position. The values given to place() remain as the wide placement.
        layout.setUprightPlacement(
            {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 600}, {0, -300}});
        ui.app().runtime().screen().setCurrentResolution(c.screenWidth, c.screenHeight);
        ui.app().runtime().screen().setResolution(c.screenWidth, c.screenHeight, false);
        ui.test.frames(1);
        EXPECT_NEAR(ui.canvas.scaleFactor(), c.expectedScale, 1e-4) << c.what;
        const Vec2 centre = engine::UiCollector::localToPixel(object, layout.rect().center());
        EXPECT_NEAR(centre.x, c.expectedPixelCenter.x, 0.01) << c.what;
        EXPECT_NEAR(centre.y, c.expectedPixelCenter.y, 0.01) << c.what;
        EXPECT_NEAR(layout.size().x * c.expectedScale, c.expectedPixelWidth, 0.01) << c.what;
    }
}

TEST(RectLayoutTest, ATurnedScreenSwitchesPlacementsAndKeepsMovesToEach) {
    UiTestScene ui;
    ui.canvas.setScreenMatch(engine::Canvas::ScreenMatch::Expand);
    ui.canvas.setUprightReferenceResolution({720, 1280});
    ui.app().runtime().screen().setCurrentResolution(1280, 720);
    ui.app().runtime().screen().setResolution(1280, 720, false);
    engine::SceneObject& object = ui.place(ui.canvasObject, "Bubble", {200, 50}, {0, 300});
    auto& layout = *object.getComponent<RectLayout>();
    layout.setUprightPlacement({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 90}, {0, -500}});
    // A move from outside while wide belongs to the wide placement.
    object.transform().setLocalPosition({20, 300, 0});

    // No frame runs between the move above and this turn, so the wide placement has to take in the
    // move before the upright one comes into force.
    ui.app().runtime().screen().setCurrentResolution(720, 1280);
    EXPECT_EQ(ui.app().runtime().screen().renderWidth(), 720);
    EXPECT_EQ(ui.app().runtime().screen().renderHeight(), 1280);
    ui.test.frames(1);
    EXPECT_TRUE(layout.uprightInForce());
    EXPECT_EQ(object.transform().localPosition().xy(), (Vec2{0, -500}));
    EXPECT_EQ(layout.size(), (Vec2{600, 90}));
    // Written while the upright placement is in force, so it belongs to that one alone: the wide
    // placement must still give (20, 300) after the next turn.
    layout.setAnchoredPosition({0, -520});

    ui.app().runtime().screen().setCurrentResolution(1280, 720);
    ui.test.frames(1);
    EXPECT_FALSE(layout.uprightInForce());
    EXPECT_EQ(object.transform().localPosition().xy(), (Vec2{20, 300}));
    EXPECT_EQ(layout.size(), (Vec2{200, 50}));

    ui.app().runtime().screen().setCurrentResolution(720, 1280);
    ui.test.frames(1);
    EXPECT_EQ(layout.anchoredPosition(), (Vec2{0, -520}));
}

TEST(RectLayoutTest, ObjectsOutsideAnyCanvasResolveInTheDesignSize) {
    engine::SceneObject detached("Holder");
    auto& layout = detached.addComponent<RectLayout>();
    // Anchors from 0 to 1 with no delta make the size equal to the area the object is laid out in,
    // which shows what stands in for a missing canvas.
    layout.setAnchorMin({0, 0});
    layout.setAnchorMax({1, 1});
    layout.setSizeDelta({0, 0});
    EXPECT_EQ(layout.size(), RectLayout::kDefaultRootSize);
}

}  // namespace
