/*
 * Drives a scroll view and a slider with simulated pointer and key input and checks where they end
 * up. Input is queued on the scene's Input stage and takes effect when a frame is run, so the
 * tests alternate between the two. List and Bar build the widget under test inside a UiTestScene
 * and keep plain pointers into it, so the scene has to outlive them. The scroll tests read the
 * content's anchored y, and the slider tests read the value, the fill's anchors and the recorded
 * change events.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTestScene.h"

namespace {

using engine::KeyCode;
using engine::ScrollView;
using engine::Vec2;
using ui_test::UiTestScene;

// A 400 x 400 vertical list view centred on the screen with 1000 units of content, its top
// at the view's top.
struct List {
    explicit List(UiTestScene& ui, ScrollView::Movement movement) {
        engine::SceneObject& viewObject = ui.place(ui.canvasObject, "View", {400, 400});
        viewObject.addComponent<engine::RectMask>();
        ui.box(viewObject, "Backdrop", {400, 400}, {0, 0}, {0.2f, 0.2f, 0.2f, 1});
        view = &viewObject.addComponent<ScrollView>();
        // Anchors and pivot on the top edge make an anchored y of 0 mean that the content's top
        // meets the view's top. Scrolling towards the end raises y up to 1000 - 400 = 600. The
        // width of 0 is a delta, so the content is as wide as the view.
        engine::SceneObject& contentObject =
            ui.place(viewObject, "Content", {0, 1000}, {0, 0}, {0, 1}, {1, 1}, {0.5f, 1});
        content = contentObject.getComponent<engine::RectLayout>();
        view->setContent(content);
        view->setHorizontal(false);
        view->setMovement(movement);
    }
    float y() const { return content->anchoredPosition().y; }

    ScrollView* view = nullptr;
    engine::RectLayout* content = nullptr;
};

// Drags the pointer in steps of `stepPixels` (positive: down the screen), one frame each.
void drag(UiTestScene& ui, Vec2 from, float stepPixels, int steps) {
    ui.input().pointerDown(from);
    ui.test.frames(1);
    for (int i = 1; i <= steps; ++i) {
        // Each target is computed from the starting point, not from the previous one. The release
        // below repeats the last target, so letting go adds no movement of its own.
        ui.input().pointerMove(from + Vec2{0, stepPixels * i});
        ui.test.frames(1);
    }
    ui.input().pointerUp(from + Vec2{0, stepPixels * steps});
    ui.test.frames(1);
}

TEST(ScrollViewTest, PulledPastTheTopTheContentStretchesLessAndSpringsBack) {
    UiTestScene ui;
    List list(ui, ScrollView::Movement::Elastic);
    ui.input().pointerDown({640, 360});
    ui.test.frames(1);
    ui.input().pointerMove({640, 370});  // past the drag threshold: the drag starts here
    ui.test.frames(1);
    ui.input().pointerMove({640, 570});  // 200 pixels further down
    ui.test.frames(1);
    // Pulled 200 past the end, the content follows only part of the way.
    EXPECT_LT(list.y(), -20);
    // Dragging down the screen lowers y, so an overshoot at the top is negative. The two bounds
    // show that the content did follow, yet by less than the 200 pixels pulled.
    EXPECT_GT(list.y(), -200);
    ui.input().pointerUp({640, 570});
    ui.test.frames(60);
    EXPECT_NEAR(list.y(), 0, 0.5);
}

TEST(ScrollViewTest, ReleasedWhileMovingTheContentGlidesOnAndSlowsDown) {
    UiTestScene ui;
    List list(ui, ScrollView::Movement::Elastic);
    drag(ui, {640, 500}, -10, 8);  // an upward swipe of 80 pixels over 8 frames
    const float released = list.y();
    // The bound lies below the 80 pixels of travel because some of it may pass before the drag
    // begins.
    EXPECT_GT(released, 60);
    ui.test.frames(10);
    const float glided = list.y();
    EXPECT_GT(glided, released + 5);
    ui.test.frames(10);
    // Both stretches last 10 frames, so comparing the distances compares the average speeds.
    EXPECT_LT(list.y() - glided, glided - released);  // slower in the second stretch
    ui.test.frames(400);
    // Exact zero is expected here: the glide has to come to a real stop and not just keep
    // shrinking.
    EXPECT_EQ(list.view->velocity(), (Vec2{0, 0}));
}

TEST(ScrollViewTest, ClampedContentStopsAtItsEnds) {
    UiTestScene ui;
    List list(ui, ScrollView::Movement::Clamped);
    drag(ui, {640, 200}, 30, 10);  // 300 pixels down: past the top
    EXPECT_EQ(list.y(), 0);
    // The pointer travels 20 x 60 = 1200 pixels, twice the 600 units there are to scroll, so the
    // content has to be held at its end.
    drag(ui, {640, 500}, -60, 20);  // far up: past the bottom end at 600
    ui.test.frames(200);
    EXPECT_NEAR(list.y(), 600, 0.01);
    // Normalized y runs from 0 at the bottom end to 1 at the top, opposite to the anchored y.
    EXPECT_NEAR(list.view->normalizedPosition().y, 0, 1e-4);
    list.view->setNormalizedPosition({0, 1});
    EXPECT_NEAR(list.y(), 0, 0.01);
}

// ---- slider -------------------------------------------------------------------------------------

struct Bar {
    // The change handler captures this, so a Bar has to stay at the address where it was built
    // while the connection is alive. It appends each reported value to changes, which lets the
    // tests check the number and order of events as well as the final value.
    explicit Bar(UiTestScene& ui) {
        engine::Image& back =
            ui.box(ui.canvasObject, "Slider", {400, 40}, {0, 0}, {0.3f, 0.3f, 0.3f, 1});
        slider = &back.sceneObject().addComponent<engine::Slider>();
        // The fill starts out stretched over the whole bar with no size delta, so its extent
        // depends on its anchors alone, and those are what the tests read.
        engine::SceneObject& fillObject =
            ui.place(back.sceneObject(), "Fill", {0, 0}, {}, {0, 0}, {1, 1});
        fill = fillObject.getComponent<engine::RectLayout>();
        slider->setFillRect(fill);
        connection = slider->onValueChanged().connect([this](float v) { changes.push_back(v); });
    }
    engine::Slider* slider = nullptr;
    engine::RectLayout* fill = nullptr;
    std::vector<float> changes;
    engine::Connection connection;
};

TEST(SliderTest, PressingAndDraggingSetTheValueWhereThePointerIs) {
    UiTestScene ui;
    Bar bar(ui);
    bar.slider->setRange(0, 200);
    // The bar spans pixels 440 to 840.
    ui.input().pointerDown({740, 360});
    ui.test.frames(1);
    // The press is 740 - 440 = 300 pixels into a 400 pixel bar, a fraction of 0.75, and 0.75 x 200
    // = 150. A press alone sets the value, without any movement.
    EXPECT_FLOAT_EQ(bar.slider->value(), 150);
    EXPECT_FLOAT_EQ(bar.fill->anchorMax().x, 0.75f);
    ui.input().pointerMove({400, 360});  // past the left end
    // Move and release arrive in the same frame, and the move must still count. Pixel 400 lies
    // left of the bar, so the value is held at the minimum.
    ui.input().pointerUp({400, 360});
    ui.test.frames(1);
    EXPECT_FLOAT_EQ(bar.slider->value(), 0);
    EXPECT_EQ(bar.changes, (std::vector<float>{150, 0}));
}

TEST(SliderTest, ArrowsOfItsAxisStepTheFocusedSliderInItsDirection) {
    UiTestScene ui;
    Bar bar(ui);
    bar.slider->setRange(0, 10);
    bar.slider->setWholeNumbers(true);
    bar.slider->setValue(5);
    // Drops whatever setValue reported, so that only the key steps are compared below.
    bar.changes.clear();
    ui.dispatcher->setSelected(&bar.slider->sceneObject());
    for (KeyCode key : {KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::LeftArrow}) {
        ui.input().pressKey(key);
        ui.test.frames(1);
    }
    EXPECT_EQ(bar.changes, (std::vector<float>{6, 7, 6}));
    // Arrows along the slider's axis change its value and must not move the selection to another
    // widget.
    EXPECT_EQ(ui.dispatcher->selected(), &bar.slider->sceneObject());

    bar.slider->setDirection(engine::Slider::Direction::RightToLeft);
    ui.input().pressKey(KeyCode::RightArrow);
    ui.test.frames(1);
    EXPECT_FLOAT_EQ(bar.slider->value(), 5);
    // Right now points towards the minimum, so 6 becomes 5. The fill grows from the right edge,
    // and its left anchor is 1 - 5 / 10 = 0.5.
    EXPECT_FLOAT_EQ(bar.fill->anchorMin().x, 0.5f);
}

}  // namespace
