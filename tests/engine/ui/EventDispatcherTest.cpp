/*
 * Plays simulated pointer, key and stick input into a UI scene and checks which object is hit,
 * which handlers run and where the focus goes. A typical test builds boxes on a 1280 by 720
 * canvas, sends input through ui.input(), runs at least one frame so that the dispatcher handles
 * it, and then compares a log, a click count or the selected object. Pixel positions start at the
 * top left with y growing downwards, while box positions are offsets from the parent's centre with
 * y growing upwards. A box at {0, 150} on the canvas is therefore centred on pixel {640, 210}.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiTestScene.h"

namespace {

using engine::Color;
using engine::KeyCode;
using engine::Vec2;
using ui_test::UiTestScene;

// Writes every UI event it receives into a shared log, as "object:event".
class Recorder : public engine::Cloneable<Recorder>,
                 public engine::PointerEnterHandler,
                 public engine::PointerExitHandler,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler,
                 public engine::DropHandler {
public:
    // The log is borrowed, not owned. Recorders on different objects can share one, which then
    // shows the order of events across those objects.
    explicit Recorder(std::vector<std::string>* log) : m_log(log) {}
    void onPointerEnter(engine::PointerEventData&) override { note("enter"); }
    void onPointerExit(engine::PointerEventData&) override { note("exit"); }
    void onPointerDown(engine::PointerEventData&) override { note("down"); }
    void onPointerUp(engine::PointerEventData&) override { note("up"); }
    void onPointerClick(engine::PointerEventData&) override { note("click"); }
    void onBeginDrag(engine::PointerEventData&) override { note("beginDrag"); }
    void onDrag(engine::PointerEventData&) override { note("drag"); }
    void onEndDrag(engine::PointerEventData&) override { note("endDrag"); }
    void onDrop(engine::PointerEventData&) override { note("drop"); }

private:
    // The object's name is read when the event arrives, giving entries such as "Outer:enter" that
    // tell recorders on a shared log apart.
    void note(const char* event) { m_log->push_back(sceneObject().name() + ":" + event); }
    std::vector<std::string>* m_log;
};

// ---- hit testing --------------------------------------------------------------------------------

TEST(EventDispatcherTest, PointerHitsTheTopmostDrawnGraphic) {
    UiTestScene ui;
    // Back covers pixels x 440 to 840 and y 160 to 560, and Front x 590 to 690 inside it. Both
    // contain the centre; Front wins there because later siblings draw above earlier ones.
    ui.box(ui.canvasObject, "Back", {400, 400}, {0, 0}, {1, 1, 1, 1});
    ui.box(ui.canvasObject, "Front", {100, 100}, {0, 0}, {1, 0, 0, 1});
    // Ghost is drawn above Back at x 440 to 540 but takes no part in hit tests, so pixel 490 must
    // report Back.
    ui.box(ui.canvasObject, "Ghost", {100, 100}, {-150, 0}, {1, 1, 1, 1}).setRaycastTarget(false);
    ui.box(ui.canvasObject, "Hidden", {100, 100}, {150, 0}, {1, 1, 1, 1})
        .sceneObject()
        .setActive(false);
    engine::SceneObject& clip = ui.place(ui.canvasObject, "Clip", {60, 60}, {0, 150});
    // Unmasked, Clipped would reach from x 490 to 790; the mask leaves 610 to 670. Pixel 740 lies
    // on the child's own rectangle and still has to fall through to Back.
    clip.addComponent<engine::RectMask>();
    ui.box(clip, "Clipped", {300, 60}, {0, 0}, {1, 1, 1, 1});
    // A canvas later in the tree with a lower order draws, and is hit, below the first.
    engine::SceneObject& below = ui.test.scene().createObject("Below");
    below.addComponent<engine::Canvas>().setSortingOrder(-5);
    // Fills the screen, so it is what remains wherever the first canvas has nothing, as at {20,
    // 20}.
    ui.box(below, "UnderAll", {1280, 720}, {0, 0}, {0, 0, 1, 1});

    struct Case {
        Vec2 pixel;
        const char* expected;
    };
    const Case cases[] = {
        {{640, 360}, "Front"},
        {{640 + 120, 360}, "Back"},
        {{640 - 150, 360}, "Back"},        // the ghost lets the pointer through
        {{640 + 150 + 40, 360}, "Back"},   // the hidden box is not there
        {{640, 360 - 150}, "Clipped"},     // inside the mask
        {{640 + 100, 360 - 150}, "Back"},  // outside the mask, over the back
        {{20, 20}, "UnderAll"},
    };
    for (const Case& c : cases) {
        engine::SceneObject* hit = ui.dispatcher->raycast(c.pixel);
        // Stops the test on a miss, because the next line reads the name through this pointer.
        ASSERT_NE(hit, nullptr) << c.expected;
        EXPECT_EQ(hit->name(), c.expected) << "at " << c.pixel.x << ", " << c.pixel.y;
    }
}

// ---- clicks -------------------------------------------------------------------------------------

TEST(EventDispatcherTest, ClickReachesButtonListenersUntilTheyDisconnect) {
    UiTestScene ui;
    engine::Image& image = ui.box(ui.canvasObject, "Btn", {200, 80}, {0, 0}, {1, 1, 1, 1});
    auto& button = image.sceneObject().addComponent<engine::Button>();
    // The label hides the whole button from the pointer, so the clicks below count only if they
    // pass from the child up to the Button on its parent.
    ui.box(image.sceneObject(), "Label", {200, 80}, {0, 0},
           {0, 0, 0, 1});  // a child over the button
    int clicks = 0;
    engine::Connection connection = button.onClick().connect([&] { ++clicks; });

    ASSERT_TRUE(ui.input().click("Canvas/Btn").ok());
    ui.test.frames(1);
    EXPECT_EQ(clicks, 1);

    button.setInteractable(false);
    // The result is ok even for a button that is not interactable. It does not tell whether a
    // listener ran, which is why the count is checked separately.
    ASSERT_TRUE(ui.input().click("Canvas/Btn").ok());
    ui.test.frames(1);
    EXPECT_EQ(clicks, 1);

    button.setInteractable(true);
    connection.disconnect();
    ASSERT_TRUE(ui.input().click("Canvas/Btn").ok());
    ui.test.frames(1);
    EXPECT_EQ(clicks, 1);

    // Released somewhere else, a press is no click.
    engine::Connection again = button.onClick().connect([&] { ++clicks; });
    // Btn spans pixels x 540 to 740 and y 320 to 400: the press is at its centre, the release far
    // outside it.
    ui.input().pointerDown({640, 360});
    ui.input().pointerUp({100, 100});
    ui.test.frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui.input().click("Canvas/Missing").ok());

    // A second dispatcher does not act while the first is current.
    ui.test.scene().createObject("SecondEvents").addComponent<engine::EventDispatcher>();
    // One click must take the count from 1 to 2. If both dispatchers handled it, the listener
    // would run twice.
    ASSERT_TRUE(ui.input().click("Canvas/Btn").ok());
    ui.test.frames(1);
    EXPECT_EQ(clicks, 2);
}

// The pointer stays on Pad, which covers x 490 to 790, so Pad is both the dragged object and the
// drop target, and one log shows the full order on release. Because endDrag comes last, a listener
// that asks during the click whether a drag is under way can still be told yes.
TEST(EventDispatcherTest, ClickLandsBeforeTheDragEndsSoADraggingListenerCanSwallowIt) {
    UiTestScene ui;
    std::vector<std::string> log;
    engine::Image& pad = ui.box(ui.canvasObject, "Pad", {300, 300}, {0, 0}, {1, 1, 1, 1});
    pad.sceneObject().addComponent<Recorder>(&log);
    ui.input().pointerDown({640, 360});
    // These 20 pixels are enough to begin the drag, and the same move is also delivered as the
    // first "Pad:drag". The next move gives the second.
    ui.input().pointerMove({660, 360});
    ui.input().pointerMove({690, 360});
    ui.input().pointerUp({690, 360});
    ui.test.frames(1);
    const std::vector<std::string> expected = {"Pad:enter", "Pad:down", "Pad:beginDrag",
                                               "Pad:drag",  "Pad:drag", "Pad:up",
                                               "Pad:click", "Pad:drop", "Pad:endDrag"};
    EXPECT_EQ(log, expected);
}

// The press starts on the button, then the view takes over the pointer once it has moved far
// enough. The item travels with the content, so the release is still over it and position alone
// would not rule out a click.
TEST(EventDispatcherTest, DragTakenByAScrollViewCancelsTheButtonClick) {
    UiTestScene ui;
    engine::SceneObject& view = ui.place(ui.canvasObject, "View", {400, 400});
    view.addComponent<engine::RectMask>();
    auto& scroll = view.addComponent<engine::ScrollView>();
    // Anchored to the view's top edge, with the pivot at its own top, the content starts flush
    // with that edge. A positive y then moves it up and shows what lies further down.
    engine::SceneObject& content =
        ui.place(view, "Content", {400, 1000}, {0, 0}, {0, 1}, {1, 1}, {0.5f, 1});
    // The anchors stretch across the view's width, so the x size is an addition to that width: 0
    // makes the content exactly as wide as the view.
    content.getComponent<engine::RectLayout>()->setSizeDelta({0, 1000});
    scroll.setContent(content.getComponent<engine::RectLayout>());
    scroll.setHorizontal(false);
    // Near the top of the content, inside the view.
    engine::Image& item = ui.box(content, "Item", {300, 100}, {0, 400}, {1, 1, 1, 1});
    auto& button = item.sceneObject().addComponent<engine::Button>();
    int clicks = 0;
    engine::Connection connection = button.onClick().connect([&] { ++clicks; });

    // The content's centre is 500 below its top, so the item at y 400 is centred 100 below the
    // view's top edge. Its height of 100 fits inside the visible 400, where the pointer can reach
    // it.
    const Vec2 itemPixel = engine::UiCollector::localToPixel(item.sceneObject(), {0, 0});
    ui.input().pointerDown(itemPixel);
    ui.test.frames(1);
    ui.input().pointerMove(itemPixel + Vec2{0, -30});
    ui.test.frames(1);
    // The drag was picked up at 30 pixels, so the remaining 30 of the 60 are what moves the
    // content. The bound of 25 further down allows for that.
    ui.input().pointerMove(itemPixel + Vec2{0, -60});
    ui.test.frames(1);
    EXPECT_TRUE(scroll.dragging());
    ui.input().pointerUp(itemPixel + Vec2{0, -60});
    ui.test.frames(1);
    EXPECT_EQ(clicks, 0);
    // The drag moves the content from where it began (past the threshold), then it glides on.
    EXPECT_GT(content.getComponent<engine::RectLayout>()->anchoredPosition().y, 25);
    // Taking over the drag must also release the pressed state, or the button would keep looking
    // held down after the pointer is up.
    EXPECT_FALSE(button.isPressed());

    // A tap without movement still clicks.
    scroll.stopMovement();
    // The glide has to be stopped before this reset, or its remaining speed would carry the
    // content away again in the next frame.
    content.getComponent<engine::RectLayout>()->setAnchoredPosition({0, 0});
    ui.test.frames(1);
    ui.input().pointerDown(engine::UiCollector::localToPixel(item.sceneObject(), {0, 0}));
    ui.input().pointerUp(engine::UiCollector::localToPixel(item.sceneObject(), {0, 0}));
    ui.test.frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST(EventDispatcherTest, EnterAndExitFollowThePointerAcrossNestedObjects) {
    UiTestScene ui;
    std::vector<std::string> log;
    engine::Image& outer = ui.box(ui.canvasObject, "Outer", {400, 400}, {0, 0}, {1, 1, 1, 1});
    outer.sceneObject().addComponent<Recorder>(&log);
    engine::Image& inner = ui.box(outer.sceneObject(), "Inner", {100, 100}, {0, 0}, {1, 0, 0, 1});
    inner.sceneObject().addComponent<Recorder>(&log);

    // Inner covers x 590 to 690 and Outer 440 to 840, so the pointer goes to Outer alone, onto
    // Inner, back to Outer alone, then off both. Moving onto a child does not exit the parent, and
    // coming back does not enter it again, which leaves four entries for four moves.
    ui.input().pointerMove({640 + 150, 360});
    ui.input().pointerMove({640, 360});
    ui.input().pointerMove({640 + 150, 360});
    ui.input().pointerMove({20, 20});
    // The moves are handled one by one within this single frame. If only the last position
    // counted, the log would be empty.
    ui.test.frames(1);
    const std::vector<std::string> expected = {"Outer:enter", "Inner:enter", "Inner:exit",
                                               "Outer:exit"};
    EXPECT_EQ(log, expected);
}

// ---- focus and keys -----------------------------------------------------------------------------

struct Grid {
    // Three buttons: A top-left, B top-right, C below A.
    explicit Grid(UiTestScene& ui) {
        // The first element spells out std::pair so that the list's element type can be deduced;
        // the others follow it.
        for (auto [name, at] :
             {std::pair{"A", Vec2{-200, 100}}, {"B", Vec2{200, 100}}, {"C", Vec2{-200, -100}}}) {
            engine::Image& image = ui.box(ui.canvasObject, name, {150, 60}, at, {1, 1, 1, 1});
            auto& button = image.sceneObject().addComponent<engine::Button>();
            // The name is copied into a string of the lambda's own, since a structured binding
            // cannot be captured directly in C++17. The lambda also keeps `this`, so a Grid must
            // not be copied or moved once built.
            connections.push_back(button.onClick().connect(
                [this, name = std::string(name)] { clicked.push_back(name); }));
        }
    }
    std::vector<std::string> clicked;
    std::vector<engine::Connection> connections;
};

std::string selectedName(UiTestScene& ui) {
    engine::SceneObject* selected = ui.dispatcher->selected();
    // Having nothing selected is an expected state, so null becomes a readable name instead of
    // being dereferenced.
    return selected != nullptr ? selected->name() : "(none)";
}

TEST(EventDispatcherTest, ArrowKeysMoveTheFocusBetweenControlsByTheirPlaces) {
    UiTestScene ui;
    Grid grid(ui);
    ui.test.frames(1);
    struct Step {
        KeyCode key;
        const char* expected;
    };
    // The steps build on each other: each starts from the focus the one before left. From C both A
    // and B are higher up, and Up picks A, which is straight above.
    const Step steps[] = {
        {KeyCode::DownArrow, "A"},  // nothing selected: the top-left control takes the focus
        {KeyCode::RightArrow, "B"}, {KeyCode::RightArrow, "B"},  // nothing further right
        {KeyCode::DownArrow, "C"},  // below-left is the only control below
        {KeyCode::UpArrow, "A"},    {KeyCode::LeftArrow, "A"},
    };
    for (const Step& step : steps) {
        ui.input().pressKey(step.key);
        ui.test.frames(1);
        EXPECT_EQ(selectedName(ui), step.expected) << "after key " << static_cast<int>(step.key);
    }
}

TEST(EventDispatcherTest, StickPushedPastHalfWayMovesTheFocusOncePerPush) {
    UiTestScene ui;
    Grid grid(ui);
    ui.dispatcher->setSelected(ui.canvasObject.find("A"));
    ui.input().setAxis(engine::Input::kHorizontalAxis, 1);
    // The stick is held for three frames, and the focus is still expected one step away from A.
    ui.test.frames(3);
    EXPECT_EQ(selectedName(ui), "B");
    ui.input().setAxis(engine::Input::kHorizontalAxis, 0);
    ui.input().setAxis(engine::Input::kVerticalAxis, -1);
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "C");  // below and to the left still counts as below
    // -0.8 is still past half way in the same direction, so the change of value alone does not
    // make a new push.
    ui.input().setAxis(engine::Input::kVerticalAxis, -0.8f);
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "C");  // still pushed: no second move
    // Swinging straight to the other side counts as a new push even though the stick was never
    // seen at rest.
    ui.input().setAxis(engine::Input::kVerticalAxis, 1);
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "A");
}

TEST(EventDispatcherTest, SubmitKeysPressTheFocusedButton) {
    struct Case {
        // Kept as a plain int so that the failure message can print it, which a scoped enum would
        // not allow.
        int key;
        bool submits;
    };
    const Case cases[] = {
        {static_cast<int>(KeyCode::Return), true},
        {static_cast<int>(KeyCode::KeypadEnter), true},
        {static_cast<int>(KeyCode::Space), true},
        {static_cast<int>(KeyCode::JoystickButton0), true},
        {static_cast<int>(KeyCode::RemoteSelect), true},
        {static_cast<int>(KeyCode::Escape), false},
        {static_cast<int>(KeyCode::A), false},
    };
    for (const Case& c : cases) {
        // A fresh scene for each key keeps the clicks and focus of one case out of the next.
        UiTestScene ui;
        Grid grid(ui);
        ui.dispatcher->setSelected(ui.canvasObject.find("B"));
        ui.input().pressKey(c.key);
        ui.test.frames(2);
        EXPECT_EQ(grid.clicked,
                  c.submits ? std::vector<std::string>{"B"} : std::vector<std::string>{})
            << "key " << c.key;
    }
}

TEST(EventDispatcherTest, PressingElsewhereTakesTheFocusAndPressingAControlGivesIt) {
    UiTestScene ui;
    Grid grid(ui);
    ui.dispatcher->setSelected(ui.canvasObject.find("A"));
    // This pixel is far from the three buttons, so the press lands on no control and clears the
    // selection.
    ui.input().pointerDown({20, 700});
    ui.input().pointerUp({20, 700});
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "(none)");
    // One click does two things here: it moves the focus to C and runs C's listener.
    ASSERT_TRUE(ui.input().click("Canvas/C").ok());
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "C");
    EXPECT_EQ(grid.clicked, std::vector<std::string>{"C"});
    // A selected control that goes away leaves nothing selected.
    ui.canvasObject.find("C")->setActive(false);
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "(none)");
}

// ---- what the keys can reach --------------------------------------------------------------------

// A page on a canvas of its own, drawn at `order`: one graphic over the given area.
engine::Image& pageOver(UiTestScene& ui, int order, Vec2 size, Vec2 position) {
    engine::SceneObject& page = ui.test.scene().createObject("Page");
    // The page is a separate root with its own sorting order, so it covers or underlies the test
    // canvas whatever the order of creation. The returned graphic lets a caller change it or put
    // controls on it.
    page.addComponent<engine::Canvas>().setSortingOrder(order);
    return ui.box(page, "Cover", size, position, {0.1f, 0.2f, 0.3f, 1});
}

// To is the sole control to the right of From, so when it cannot be reached the focus has to stay
// on From. Each case changes one thing about the scene before the key is pressed.
TEST(EventDispatcherTest, ArrowsSkipControlsAPlayerCannotSeeOrPress) {
    struct Case {
        const char* name;
        std::function<void(UiTestScene&, engine::SceneObject& clip, engine::SceneObject& to)>
            arrange;
        bool reached;
    };
    const Case cases[] = {
        {"in the open", [](UiTestScene&, engine::SceneObject&, engine::SceneObject&) {}, true},
        {"under a page on a higher canvas",
         [](UiTestScene& ui, engine::SceneObject&, engine::SceneObject&) {
             // The right half of the screen, offsets 0 to 640, which hides the whole of To at 125
             // to 275.
             pageOver(ui, 10, {640, 720}, {320, 0});
         },
         false},
        {"under a see-through graphic of a higher canvas",
         [](UiTestScene& ui, engine::SceneObject&, engine::SceneObject&) {
             pageOver(ui, 10, {640, 720}, {320, 0}).setRaycastTarget(false);
         },
         true},
        {"over a page on a lower canvas",
         [](UiTestScene& ui, engine::SceneObject&, engine::SceneObject&) {
             pageOver(ui, -10, {640, 720}, {320, 0});
         },
         true},
        {"with only its edge covered",
         [](UiTestScene& ui, engine::SceneObject&, engine::SceneObject&) {
             // Covers offsets 250 to 350, just the last 25 of To's 150 pixels. Its centre at 200
             // stays clear, and the control stays reachable.
             pageOver(ui, 10, {100, 720}, {300, 0});
         },
         true},
        {"on a canvas that is switched off",
         [](UiTestScene&, engine::SceneObject&, engine::SceneObject& to) {
             // The canvas is added to the control itself, so switching it off hides To while From,
             // on the outer canvas, stays usable.
             to.addComponent<engine::Canvas>().setEnabled(false);
         },
         false},
        {"off the screen",
         [](UiTestScene&, engine::SceneObject&, engine::SceneObject& to) {
             // To then spans offsets 825 to 975, wholly past the screen's right edge at 640.
             to.getComponent<engine::RectLayout>()->setAnchoredPosition({900, 0});
         },
         false},
        {"scrolled out of its mask",
         [](UiTestScene&, engine::SceneObject& clip, engine::SceneObject&) {
             clip.addComponent<engine::RectMask>();
             // The mask now shows offsets -50 to 50, while To begins at 125.
             clip.getComponent<engine::RectLayout>()->setSizeDelta({100, 100});
         },
         false},
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        engine::Image& from = ui.box(ui.canvasObject, "From", {150, 60}, {-400, 0}, {1, 1, 1, 1});
        from.sceneObject().addComponent<engine::Button>();
        engine::SceneObject& clip = ui.place(ui.canvasObject, "Clip", {1280, 720});
        engine::Image& to = ui.box(clip, "To", {150, 60}, {200, 0}, {1, 1, 1, 1});
        to.sceneObject().addComponent<engine::Button>();
        c.arrange(ui, clip, to.sceneObject());
        ui.dispatcher->setSelected(&from.sceneObject());
        ui.input().pressKey(KeyCode::RightArrow);
        ui.test.frames(1);
        EXPECT_EQ(selectedName(ui), c.reached ? "To" : "From") << c.name;
    }
}

TEST(EventDispatcherTest, APageOpenedOverTheFocusTakesTheKeysAndOkSparesWhatItCovers) {
    UiTestScene ui;
    Grid grid(ui);
    // Both the focus and the fallback for an empty focus are A, so the page has to override each
    // of them below.
    ui.dispatcher->setFirstSelected(ui.canvasObject.find("A"));
    ui.dispatcher->setSelected(ui.canvasObject.find("A"));
    ui.test.frames(1);
    // A page over the whole screen with one button of its own, below-right of every other.
    engine::Image& cover = pageOver(ui, 10, {1280, 720}, {0, 0});
    // P lies below and to the right of A, B and C. The Up and Left arrows used later point away
    // from it, so landing on P cannot be an ordinary move in that direction.
    engine::Image& face = ui.box(cover.sceneObject(), "P", {150, 60}, {300, -250}, {1, 1, 1, 1});
    engine::Connection pressed =
        face.sceneObject().addComponent<engine::Button>().onClick().connect(
            [&] { grid.clicked.push_back("P"); });
    ui.test.frames(1);

    // The focus is still on A, which the page now covers, so the key must not press it.
    ui.input().pressKey(KeyCode::Return);
    ui.test.frames(2);
    EXPECT_TRUE(grid.clicked.empty()) << "OK pressed a control under the page";
    ui.input().pressKey(KeyCode::UpArrow);
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "P") << "the first arrow lands on the page on top";
    ui.input().pressKey(KeyCode::Return);
    ui.test.frames(2);
    EXPECT_EQ(grid.clicked, std::vector<std::string>{"P"});
    // Nothing selected, the first-selected control covered: the page's own control again.
    ui.dispatcher->setSelected(nullptr);
    // Without a selection the arrow would go to the first-selected control, but A is covered and
    // is passed over for P.
    ui.input().pressKey(KeyCode::LeftArrow);
    ui.test.frames(1);
    EXPECT_EQ(selectedName(ui), "P");
}

}  // namespace
