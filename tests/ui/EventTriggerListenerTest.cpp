// Pointer, selection and drag events of an object reach the callbacks set on its listener.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/UiTestScene.h"
#include "ui/EventTriggerListener.h"

namespace {

using UISystem::EventTriggerListener;

// Sends pointer, selection and drag events to an object and checks which callbacks of its
// EventTriggerListener run, and in what order. SetUp places a target, gets its listener and sets
// callbacks that append their names to `calls`, the record the tests compare. Events come in two
// ways: straight through the handler methods of EventTriggerRelay, or as pointer input that the
// dispatcher turns into events over some frames. A drag in progress is state the listener keeps
// between events, and it holds back clicks until the drag ends.
class EventTriggerListenerTest : public testing::Test {
protected:
    void SetUp() override {
        target = &ui.place(ui.canvasObject, "Target", {200, 200});
        target->addComponent<engine::Image>();
        listener = &EventTriggerListener::Get(*target);
        recordAll();
        ui.test.frames(1);
    }

    /// Every callback writes its name (and, for the object ones, the object's name).
    void recordAll() {
        // The inner lambda copies `this` and `name`, so it stays valid after recordAll returns;
        // the names are string literals, which live as long as the program.
        auto pointer = [this](const char* name) {
            return [this, name](engine::PointerEventData&) { calls.emplace_back(name); };
        };
        // These add the node's name, as in objClick(Target), so a callback given the wrong object
        // shows up in the record.
        auto object = [this](const char* name) {
            return [this, name](engine::PointerEventData&, engine::SceneObject& node) {
                calls.push_back(std::string(name) + "(" + node.name() + ")");
            };
        };
        // Selection events carry no pointer, so their callbacks take the base event data.
        auto base = [this](const char* name) {
            return [this, name](engine::BaseEventData&) { calls.emplace_back(name); };
        };
        listener->onClick = pointer("click");
        listener->onDown = pointer("down");
        listener->onEnter = pointer("enter");
        listener->onExit = pointer("exit");
        listener->onUp = pointer("up");
        listener->onDrag = pointer("drag");
        listener->onDrop = pointer("drop");
        listener->onBeginDrag = pointer("beginDrag");
        listener->onEndDrag = pointer("endDrag");
        listener->onObjClick = object("objClick");
        listener->onObjDown = object("objDown");
        listener->onObjEnter = object("objEnter");
        listener->onObjExit = object("objExit");
        listener->onObjUp = object("objUp");
        listener->onSelect = base("select");
        listener->onUpdateSelect = base("updateSelect");
    }

    ui_test::UiTestScene ui;
    engine::SceneObject* target = nullptr;
    EventTriggerListener* listener = nullptr;
    std::vector<std::string> calls;
};

TEST_F(EventTriggerListenerTest, EachEventCallsItsCallbacksInOrder) {
    struct Case {
        const char* event;
        // Sent as the event dispatcher sends it, through the handler interfaces.
        std::function<void(UISystem::EventTriggerRelay&)> send;
        std::vector<std::string> expected;
    };
    engine::PointerEventData pointer;
    engine::BaseEventData base;
    // The cases run in order on one listener. The last click gets through only if the onEndDrag of
    // the case before has ended the drag.
    const Case cases[] = {
        {"click", [&](auto& l) { l.onPointerClick(pointer); }, {"click", "objClick(Target)"}},
        {"down", [&](auto& l) { l.onPointerDown(pointer); }, {"down", "objDown(Target)"}},
        {"enter", [&](auto& l) { l.onPointerEnter(pointer); }, {"enter", "objEnter(Target)"}},
        {"exit", [&](auto& l) { l.onPointerExit(pointer); }, {"exit", "objExit(Target)"}},
        {"up", [&](auto& l) { l.onPointerUp(pointer); }, {"up", "objUp(Target)"}},
        {"select", [&](auto& l) { l.onSelect(base); }, {"select"}},
        {"update selected", [&](auto& l) { l.onUpdateSelected(base); }, {"updateSelect"}},
        {"drag", [&](auto& l) { l.onDrag(pointer); }, {"drag"}},
        {"drop", [&](auto& l) { l.onDrop(pointer); }, {"drop"}},
        {"click inside a drag",
         [&](auto& l) {
             l.onBeginDrag(pointer);
             // Arrives between begin and end of the drag, so neither click callback may run and
             // the record holds just beginDrag and endDrag.
             l.onPointerClick(pointer);
             l.onEndDrag(pointer);
         },
         {"beginDrag", "endDrag"}},
        {"click after the drag ended",
         [&](auto& l) { l.onPointerClick(pointer); },
         {"click", "objClick(Target)"}},
    };
    for (const Case& c : cases) {
        // The record is shared, so without this a case would also see the calls of those before
        // it.
        calls.clear();
        c.send(*listener);
        EXPECT_EQ(calls, c.expected) << c.event;
    }
}

TEST_F(EventTriggerListenerTest, UnsetCallbacksAreSkipped) {
    engine::SceneObject& bare = ui.place(ui.canvasObject, "Bare", {10, 10});
    EventTriggerListener& only = EventTriggerListener::Get(bare);
    // As a relay, so that onBeginDrag and onEndDrag mean the handlers and not the unset callback
    // fields of the same name.
    UISystem::EventTriggerRelay& events = only;
    ui.test.frames(1);
    // onClick stays unset, so a click must pass over it and still reach onObjClick; the down and
    // drag events below find no callback and leave no trace.
    only.onObjClick = [this](engine::PointerEventData&, engine::SceneObject& node) {
        calls.push_back(node.name());
    };
    engine::PointerEventData data;
    events.onPointerClick(data);
    events.onPointerDown(data);
    events.onBeginDrag(data);
    events.onEndDrag(data);
    EXPECT_EQ(calls, std::vector<std::string>{"Bare"});
}

TEST_F(EventTriggerListenerTest, APlayersTapAndDragArriveThroughTheDispatcher) {
    const engine::Vec2 centre{640, 360};
    ui.input().pointerDown(centre);
    ui.input().pointerUp(centre);
    ui.test.frames(2);
    // Within each event the plain callback comes before the object one, and the click follows the
    // release. There is no exit, since the pointer stays where it was.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"enter", "objEnter(Target)", "down", "objDown(Target)",
                                        "up", "objUp(Target)", "click", "objClick(Target)"}));

    calls.clear();
    ui.input().pointerDown(centre);
    // A frame after each input lets press, move and release arrive one at a time, so the press can
    // grow into a drag.
    ui.test.frames(1);
    ui.input().pointerMove(centre + engine::Vec2{60, 0});
    ui.test.frames(1);
    ui.input().pointerUp(centre + engine::Vec2{60, 0});
    ui.test.frames(1);
    // Single names are counted because the full record also holds enter, down and drag calls,
    // whose number is not the point here.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "click"), 0) << testing::PrintToString(calls);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "objClick(Target)"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "beginDrag"), 1);
    EXPECT_EQ(calls.back(), "endDrag");
    // A drag left open would swallow the player's next click.
    EXPECT_FALSE(listener->dragging());
}

TEST_F(EventTriggerListenerTest, GetKeepsOneListenerPerObject) {
    // SetUp has already called Get for this object, so a second call must find that listener and
    // not add another.
    EXPECT_EQ(&EventTriggerListener::Get(*target), listener);
    EXPECT_EQ(target->getComponents<EventTriggerListener>().size(), 1u);
}

}  // namespace
