/*
 * Turns the hook calls of EventTriggerRelay into calls of the std::function fields that other code
 * fills in after Get. Enter, exit, down, up and click go through forward, which runs the plain
 * callback and then the one that also receives the scene object; selection and drag events have a
 * single callback. dragBegan and dragEnded keep IsDraging, which clicked reads.
 */
#include "ui/EventTriggerListener.h"

namespace UISystem {

namespace {

// Calling an empty std::function throws std::bad_function_call, hence the test.
template <class Delegate, class Data>
void callIfSet(const Delegate& call, Data& data) {
    if (call) {
        call(data);
    }
}

}  // namespace

// Copies only the base; the members left out of the initializer list take their defaults. A new
// field that must survive cloning has to be listed here.
EventTriggerListener::EventTriggerListener(const EventTriggerListener& other) : Cloneable(other) {}

// Repeated calls share one listener, so assigning a callback replaces the one an earlier caller
// set.
EventTriggerListener& EventTriggerListener::Get(engine::SceneObject& node) {
    if (auto* listener = node.getComponent<EventTriggerListener>()) {
        return *listener;
    }
    return node.addComponent<EventTriggerListener>();
}

void EventTriggerListener::forward(const PointerEventDelegate& call,
                                   const GameObjectDelegate& objectCall,
                                   engine::PointerEventData& data) {
    // The first callback may destroy this object; the handle tells.
    const engine::Weak<engine::SceneObject> self(sceneObject());
    callIfSet(call, data);
    if (objectCall && self) {
        objectCall(data, *self);
    }
}

// Swallowing works only while the flag is still set: a click that arrives after dragEnded goes
// through.
void EventTriggerListener::clicked(engine::PointerEventData& data) {
    if (IsDraging) {
        return;
    }
    forward(onClick, onObjClick, data);
}

void EventTriggerListener::pointerWentDown(engine::PointerEventData& data) {
    forward(onDown, onObjDown, data);
}

void EventTriggerListener::pointerEntered(engine::PointerEventData& data) {
    forward(onEnter, onObjEnter, data);
}

void EventTriggerListener::pointerExited(engine::PointerEventData& data) {
    forward(onExit, onObjExit, data);
}

void EventTriggerListener::pointerWentUp(engine::PointerEventData& data) {
    forward(onUp, onObjUp, data);
}

void EventTriggerListener::selected(engine::BaseEventData& data) {
    callIfSet(onSelect, data);
}

void EventTriggerListener::updatedWhileSelected(engine::BaseEventData& data) {
    callIfSet(onUpdateSelect, data);
}

void EventTriggerListener::dragged(engine::PointerEventData& data) {
    callIfSet(onDrag, data);
}

void EventTriggerListener::dropped(engine::PointerEventData& data) {
    callIfSet(onDrop, data);
}

// The flag changes after the callback, so dragging() still answers false inside onBeginDrag and
// true inside onEndDrag.
void EventTriggerListener::dragBegan(engine::PointerEventData& data) {
    callIfSet(onBeginDrag, data);
    IsDraging = true;
}

void EventTriggerListener::dragEnded(engine::PointerEventData& data) {
    callIfSet(onEndDrag, data);
    IsDraging = false;
}

void EventTriggerListener::registerType(engine::ComponentRegistry& registry) {
    registry.add(
        "EventTriggerListener",
        [](const nlohmann::json&,
           engine::TemplateContext&) -> engine::Result<std::unique_ptr<engine::Component>> {
            return std::unique_ptr<engine::Component>(std::make_unique<EventTriggerListener>());
        });
}

}  // namespace UISystem
