/*
 * Checks how rectangles given by anchors, pivot, size delta and anchored position resolve against
 * a parent, and how the root canvas derives its unit size from the screen. Most tests build a
 * fresh UiTestScene, place a parent and a child through it, then read the child's RectLayout or
 * its transform. Layout units run upwards from the parent's centre while screen pixels run
 * downwards, so the expected values flip the sign of y between the two. The last test works
 * without a scene, on an object that has no canvas above it.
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

// One row of the table below. Anchors and pivot are fractions, with (0, 0) at the lower left and
// (1, 1) at the upper right. The x and y of expectedRect are its lower-left corner measured from
// the pivot, so a centred 100 x 50 box starts at (-50, -25) wherever it is placed; only
// expectedPixelCenter shows the placement.
struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expectedRect;  // in the object's own units, pivot at the origin
    Vec2 expectedPixelCenter;
};

// The parent is a 400 x 200 box centred on the screen: pixels 440..840 across, 260..460 down.
TEST(RectLayoutTest, ResolvesAnchoredRectanglesWithinTheParent) {
    // The size is the anchor span times the parent's size, plus sizeDelta. With a 10 unit margin
    // that is 400 - 20 = 380 by 200 - 20 = 180. Moving by (30, 20) takes the centre from pixel
    // (640, 360) to (670, 340), as up in units is a smaller pixel y.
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
        // A new scene for each row keeps the children of earlier rows out of the result.
        UiTestScene ui;
        engine::SceneObject& parent = ui.place(ui.canvasObject, "Parent", {400, 200});
        engine::SceneObject& child = ui.place(parent, "Child", c.sizeDelta, c.anchoredPosition,
                                              c.anchorMin, c.anchorMax, c.pivot);
        const Rect rect = child.getComponent<RectLayout>()->rect();
        EXPECT_EQ(rect, c.expectedRect) << c.what << ": got " << rect.x << ", " << rect.y << ", "
                                        << rect.width << " x " << rect.height;
        // The centre is taken in the child's own units, so this also covers pivots away from the
        // middle: for the top-left case it is (40, -20), which lands 40 pixels right of and 20
        // below the pivot.
        const Vec2 center = engine::UiCollector::localToPixel(child, rect.center());
        EXPECT_NEAR(center.x, c.expectedPixelCenter.x, 1e-3) << c.what;
        EXPECT_NEAR(center.y, c.expectedPixelCenter.y, 1e-3) << c.what;
    }
}

// The layout and the transform describe the same pivot point, so a write to either one has to show
// up in the other. The anchored position is what survives a change of the parent's size.
TEST(RectLayoutTest, TransformKeepsThePivotPositionAndOutsideMovesFollowTheAnchoredPosition) {
    UiTestScene ui;
    engine::SceneObject& parent = ui.place(ui.canvasObject, "Parent", {400, 200});
    engine::SceneObject& child =
        ui.place(parent, "Child", {80, 40}, {10, -10}, {0, 1}, {0, 1}, {0, 1});
    auto& layout = *child.getComponent<RectLayout>();
    // The pivot sits 10 right of the parent's left edge (-200) and 10 below its top (100).
    EXPECT_EQ(child.transform().localPosition().xy(), (Vec2{-190, 90}));

    // The anchor is the parent's top-left corner at (-200, 100). Putting the pivot at the parent's
    // centre therefore makes the anchored position 0 + 200 = 200 and 0 - 100 = -100.
    child.transform().setLocalPosition({0, 0, 0});
    EXPECT_EQ(layout.anchoredPosition(), (Vec2{200, -100}));
    EXPECT_EQ(child.transform().localPosition().xy(), (Vec2{0, 0}));

    // The parent grows: the child stays at its anchored place, now further out.
    parent.getComponent<RectLayout>()->setSizeDelta({600, 200});
    // The transform is read only after a frame has run on the new parent size. The left edge is
    // now at -300, so x becomes -300 + 200 = -100; the top edge stays at 100, so y stays 0.
    ui.test.frames(1);
    EXPECT_EQ(child.transform().localPosition().xy(), (Vec2{-100, 0}));
}

TEST(RectLayoutTest, SetSizeKeepsAnchorsAndStretchedRectanglesGrowWithTheParent) {
    UiTestScene ui;
    engine::SceneObject& parent = ui.place(ui.canvasObject, "Parent", {400, 200});
    engine::SceneObject& child = ui.place(parent, "Child", {0, 0}, {}, {0, 0}, {1, 1});
    auto& layout = *child.getComponent<RectLayout>();
    // With anchors spanning the whole parent, a wanted size has to be stored as a difference: 100
    // - 400 = -300 and 50 - 200 = -150.
    layout.setSize({100, 50});
    EXPECT_EQ(layout.sizeDelta(), (Vec2{-300, -150}));
    EXPECT_EQ(layout.size(), (Vec2{100, 50}));
    parent.getComponent<RectLayout>()->setSizeDelta({500, 300});
    // The stored difference stays fixed, giving 500 - 300 = 200 by 300 - 150 = 150. No frame runs
    // in between, so size() has to take the parent's new size into account when it is called.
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
    // The area in units is the screen size divided by the scale. Blend at 2560 x 720 has the
    // ratios 2 and 1 to the 1280 x 720 reference, and their geometric mean is 1.41421356. Expand
    // takes the smaller ratio: 1024 x 768 gives 0.8 and 1.067, so the scale is 0.8 and the height
    // 768 / 0.8 = 960.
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
        ui.app().screen().setResolution(c.width, c.height, false);
        // Anchors over the full span with a zero size delta make the child exactly as large as the
        // canvas, so its size stands for the canvas area.
        engine::SceneObject& full = ui.place(ui.canvasObject, "Full", {0, 0}, {}, {0, 0}, {1, 1});
        const Vec2 size = full.getComponent<RectLayout>()->size();
        EXPECT_NEAR(size.x, c.expectedSize.x, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(size.y, c.expectedSize.y, 0.01) << c.width << "x" << c.height;
        EXPECT_NEAR(ui.canvas.scaleFactor(), c.expectedScale, 1e-4);
    }
}

TEST(RectLayoutTest, ObjectsOutsideAnyCanvasResolveInTheDesignSize) {
    engine::SceneObject detached("Holder");
    auto& layout = detached.addComponent<RectLayout>();
    layout.setAnchorMin({0, 0});
    layout.setAnchorMax({1, 1});
    // A zero delta leaves nothing but the anchor span, so the size read below is the root size
    // itself.
    layout.setSizeDelta({0, 0});
    EXPECT_EQ(layout.size(), RectLayout::kDefaultRootSize);
}

}  // namespace
