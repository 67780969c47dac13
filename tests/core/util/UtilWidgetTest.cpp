// Widget placement helpers: coordinates between screen, world and a widget's rectangle.

#include <gtest/gtest.h>

#include "core/util/Util.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Canvas.h"
#include "support/TestApp.h"

namespace {

/// A root canvas at the design size with one 200 x 100 widget whose pivot is its lower-left
/// corner, placed 100 right and 50 up from the centre.
class UtilWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        canvasObject = &test.scene().createObject("Canvas");
        canvasObject->addComponent<engine::RectLayout>();
        canvasObject->addComponent<engine::Canvas>();
        widget = &canvasObject->createChild("Widget");
        layout = &widget->addComponent<engine::RectLayout>();
        // With the pivot in the lower-left corner, the anchored position is that corner, and the
        // centre lies half the size further on: (100 + 100, 50 + 50) = (200, 100).
        layout->setPivot({0, 0});
        layout->setSizeDelta({200, 100});
        layout->setAnchoredPosition({100, 50});
        // Runs a frame with the finished hierarchy before a test reads any position.
        test.frames(1);
    }

    testing_support::TestApp test;
    // These three point into the scene of `test`, which owns the objects; they are set in SetUp
    // and must not be deleted here.
    engine::SceneObject* canvasObject = nullptr;
    engine::SceneObject* widget = nullptr;
    engine::RectLayout* layout = nullptr;
};

TEST_F(UtilWidgetTest, TheCentreOfAWidgetMapsAlikeFromScreenAndWorld) {
    const engine::Vec3 centre = Util::GetWidgetWorldPoint(widget);
    EXPECT_FLOAT_EQ(centre.x, 200);
    EXPECT_FLOAT_EQ(centre.y, 100);

    const engine::Vec3 inWidget = Util::GetWorldPointInWidget(widget, centre);
    // Coordinates inside the widget count from its pivot, so its centre is half its size, (100,
    // 50).
    EXPECT_FLOAT_EQ(inWidget.x, 100);
    EXPECT_FLOAT_EQ(inWidget.y, 50);

    // The same point on the screen: render pixels from the top left, y downward.
    engine::Vec2 local{-1, -1};
    // With the screen centre at (640, 360), the widget's centre is 200 to the right, 640 + 200 =
    // 840, and 100 up, 360 - 100 = 260. The starting value of -1 would expose an output that was
    // never written.
    ASSERT_TRUE(Util::ScreenPointToLocalPointInRectangle(widget, {840, 260}, nullptr, local));
    EXPECT_NEAR(local.x, 100, 1e-3);
    EXPECT_NEAR(local.y, 50, 1e-3);
}

TEST_F(UtilWidgetTest, AScaledParentScalesTheWorldPoint) {
    engine::SceneObject& group = canvasObject->createChild("Group");
    group.addComponent<engine::RectLayout>();
    group.transform().setLocalScale({2, 2, 1});
    // The widget keeps its local placement under the new parent, so the factor of 2 applies to
    // both offset and size: (200, 100) becomes (400, 200). Mapping back divides it out again.
    widget->setParent(&group);
    test.frames(1);
    const engine::Vec3 centre = Util::GetWidgetWorldPoint(widget);
    EXPECT_FLOAT_EQ(centre.x, 400);
    EXPECT_FLOAT_EQ(centre.y, 200);
    const engine::Vec3 back = Util::GetWorldPointInWidget(widget, centre);
    EXPECT_FLOAT_EQ(back.x, 100);
    EXPECT_FLOAT_EQ(back.y, 50);
}

TEST_F(UtilWidgetTest, AbsentWidgetsChangeNothing) {
    engine::Vec2 local{7, 8};
    EXPECT_FALSE(Util::ScreenPointToLocalPointInRectangle(nullptr, {1, 2}, nullptr, local));
    // On failure the output argument keeps what the caller put in it.
    EXPECT_EQ(local, (engine::Vec2{7, 8}));
    EXPECT_EQ(Util::GetWorldPointInWidget(nullptr, {1, 2, 3}), (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(Util::FindCanvas(nullptr), nullptr);
    // The cast gives the null a definite pointer type, as the helper accepts layouts as well as
    // scene objects. With no source, the target must not be reset to defaults.
    Util::FixInstantiated(static_cast<engine::SceneObject*>(nullptr), widget);
    EXPECT_EQ(layout->anchoredPosition(), (engine::Vec2{100, 50}));
}

TEST_F(UtilWidgetTest, FindCanvasWalksUpToTheNearestCanvas) {
    engine::SceneObject& inner = widget->createChild("Inner");
    EXPECT_EQ(Util::FindCanvas(&inner), canvasObject);
    // The search starts at the object itself, not at its parent.
    EXPECT_EQ(Util::FindCanvas(canvasObject), canvasObject);
    engine::SceneObject& loose = test.scene().createObject("Loose");
    EXPECT_EQ(Util::FindCanvas(&loose), nullptr);
}

TEST_F(UtilWidgetTest, FixInstantiatedCopiesThePlacement) {
    // Neither value is a default, so a copy that skipped one of them would show.
    widget->transform().setLocalRotation({0, 0, 30});
    widget->transform().setLocalScale({1.5f, 0.5f, 1});
    engine::SceneObject& copy = canvasObject->createChild("Copy");
    auto& copyLayout = copy.addComponent<engine::RectLayout>();
    Util::FixInstantiated(widget, &copy);
    EXPECT_EQ(copy.transform().localRotation(), (engine::Vec3{0, 0, 30}));
    EXPECT_EQ(copy.transform().localScale(), (engine::Vec3{1.5f, 0.5f, 1}));
    EXPECT_EQ(copyLayout.anchoredPosition(), layout->anchoredPosition());

    engine::SceneObject& plain = test.scene().createObject("Plain");
    // The layout form takes the source first too, and reaches rotation and scale through the
    // object that owns each layout.
    Util::FixInstantiated(layout, &plain.addComponent<engine::RectLayout>());
    EXPECT_EQ(plain.transform().localScale(), (engine::Vec3{1.5f, 0.5f, 1}));
}

}  // namespace
