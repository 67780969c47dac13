/*
 * Routes pointer and key input to handler components on scene objects. Pointer positions are
 * hit-tested against a freshly collected UI frame, and the object hit decides who gets hover,
 * press, click, drag and drop events; the press records its targets in m_pointer, and later moves
 * and the release read them back. Keys and stick act on the selection once per update, through a
 * filter built from the same hit test. Enabled dispatchers share one list, and only its front
 * entry reacts to input. Handlers run in the middle of these steps and may change the scene, which
 * is why selection and targets are held weakly.
 */
#include "engine/ui/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiCollector.h"

namespace engine {

namespace {

// Dispatchers join at the back when enabled, so the front one is the longest enabled; when it
// leaves, the next takes over.
std::vector<EventDispatcher*>& liveDispatchers() {
    static std::vector<EventDispatcher*> live;
    return live;
}

// Every handler of type H on one object (not its ancestors), each called once.
template <class H, class Data, class Call>
void sendToObject(SceneObject* object, Data& data, Call call) {
    if (object == nullptr) {
        return;
    }
    const Weak<SceneObject> guard(object);
    // Targets are gathered before the first call, so a handler that adds or removes components
    // cannot upset the index loop. They are held weakly and tested again before each call, because
    // an earlier handler may have destroyed or disabled a later one, or the whole object.
    std::vector<Weak<Component>> targets;
    for (size_t i = 0; i < object->componentCount(); ++i) {
        Component* component = object->component(i);
        if (component->isActiveAndEnabled() && dynamic_cast<H*>(component) != nullptr) {
            targets.emplace_back(component);
        }
    }
    for (const Weak<Component>& target : targets) {
        if (target && guard && target->isActiveAndEnabled()) {
            call(*dynamic_cast<H*>(target.get()), data);
        }
    }
}

// The nearest handler of type H on the object or its ancestors; returns the object it is on.
template <class H, class Data, class Call>
SceneObject* sendUpward(SceneObject* object, Data& data, Call call) {
    SceneObject* holder = nullptr;
    // Unlike sendToObject, this calls a single handler: the first live one found going up from the
    // object.
    if (H* handler = EventDispatcher::findHandler<H>(object, &holder)) {
        call(*handler, data);
        return holder;
    }
    return nullptr;
}

// Lists the object first and its root last; a null object gives an empty chain.
std::vector<SceneObject*> chainOf(SceneObject* object) {
    std::vector<SceneObject*> chain;
    for (SceneObject* node = object; node != nullptr; node = node->parent()) {
        chain.push_back(node);
    }
    return chain;
}

bool contains(const std::vector<SceneObject*>& chain, SceneObject* object) {
    return std::find(chain.begin(), chain.end(), object) != chain.end();
}

bool anyKeyDown(const Input& input, std::initializer_list<KeyCode> keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&input](KeyCode key) { return input.keyDown(key); });
}

// A control is in reach when the pointer, pressed at its centre, would land on it: the same
// test that decides what a finger presses decides what the keys may focus. The centre alone
// is asked: a control with its middle under another page is a control of that page's past.
bool inReach(const UiFrame& frame, Vec2 renderSize, const Selectable& control) {
    const SceneObject& object = control.sceneObject();
    const Vec2 centre = UiCollector::localToPixel(object, RectLayout::objectRect(object).center());
    // The far edges are exclusive: on a screen 1280 wide, x = 1279.5 is inside and x = 1280 is
    // not.
    if (centre.x < 0 || centre.y < 0 || centre.x >= renderSize.x || centre.y >= renderSize.y) {
        return false;
    }
    // Walking up from the object hit lets a child stand for its control: a hit on a label inside a
    // button still reaches the button.
    for (const SceneObject* node = UiCollector::hitTest(frame, centre); node != nullptr;
         node = node->parent()) {
        if (node == &object) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The copy is not in the live list yet; it enters through its own onEnable().
EventDispatcher::EventDispatcher(const EventDispatcher& other)
    : Cloneable(other), m_dragThreshold(other.m_dragThreshold), m_navigation(other.m_navigation) {}

EventDispatcher::~EventDispatcher() {
    // Erasing an entry that is already gone does nothing, so this is harmless after onDisable()
    // and leaves no dangling pointer in the list without it.
    std::erase(liveDispatchers(), this);
}

EventDispatcher* EventDispatcher::current() {
    const auto& live = liveDispatchers();
    return live.empty() ? nullptr : live.front();
}

EventDispatcher* EventDispatcher::of(const Host* host) {
    if (host == nullptr) {
        return nullptr;
    }
    // The earliest enabled dispatcher of that host wins, even when the front of the list belongs
    // to another host.
    for (EventDispatcher* dispatcher : liveDispatchers()) {
        if (dispatcher->host() == host) {
            return dispatcher;
        }
    }
    return nullptr;
}

void EventDispatcher::onEnable() {
    liveDispatchers().push_back(this);
}

void EventDispatcher::onDisable() {
    std::erase(liveDispatchers(), this);
    // The press and hover are dropped without sending up, exit or end-drag events. The release
    // that follows finds m_pressed false and does nothing. The selection is kept.
    m_pressed = false;
    m_pointer = {};
}

// ---- selection ------------------------------------------------------------------------------

void EventDispatcher::setSelected(SceneObject* object) {
    // Selecting the same object again sends no events.
    if (m_selected.get() == object) {
        return;
    }
    BaseEventData data;
    data.selectedObject = m_selected;
    SceneObject* previous = m_selected.get();
    // Stored before the deselect goes out, so a handler that asks selected() already sees the new
    // object, while its event data still names the old one.
    m_selected = object;
    sendToObject<DeselectHandler>(previous, data,
                                  [](DeselectHandler& h, BaseEventData& d) { h.onDeselect(d); });
    // Read again from the weak reference, since a deselect handler may have destroyed the new
    // object or selected another.
    data.selectedObject = m_selected;
    sendToObject<SelectHandler>(m_selected.get(), data,
                                [](SelectHandler& h, BaseEventData& d) { h.onSelect(d); });
}

Selectable::Filter EventDispatcher::reachability() const {
    if (!attached() || sceneObject().scene() == nullptr) {
        // With no scene there is nothing to hit, so the filter turns down every control.
        return [](const Selectable&) { return false; };
    }
    const Screen& screen = host()->screen();
    // The frame is shared by all copies of the returned filter, so testing many controls costs one
    // collection pass. The filter is a snapshot: it does not notice controls that move or get
    // covered later, so build a new one for each decision.
    auto frame = std::make_shared<UiFrame>();
    UiCollector::collect(*sceneObject().scene(), screen.renderWidth(), screen.renderHeight(),
                         *frame, false, true);
    const Vec2 size{static_cast<float>(screen.renderWidth()),
                    static_cast<float>(screen.renderHeight())};
    return [frame, size](const Selectable& control) { return inReach(*frame, size, control); };
}

bool EventDispatcher::canReach(const Selectable& control) const {
    // Each call collects a whole frame; to test several controls, build one reachability() filter
    // and reuse it.
    return reachability()(control);
}

bool EventDispatcher::selectionInReach(SceneObject& selected,
                                       const Selectable::Filter& reachable) const {
    const auto* control = selected.getComponent<Selectable>();
    return control == nullptr || reachable(*control);
}

// ---- pointer --------------------------------------------------------------------------------

SceneObject* EventDispatcher::raycast(Vec2 pixel) const {
    if (!attached() || sceneObject().scene() == nullptr) {
        return nullptr;
    }
    Scene& scene = *sceneObject().scene();
    const Screen& screen = host()->screen();
    UiFrame frame;
    // Collected anew on each call, so the hit reflects the scene after any changes made by earlier
    // handlers.
    UiCollector::collect(scene, screen.renderWidth(), screen.renderHeight(), frame, false, true);
    return UiCollector::hitTest(frame, pixel);
}

void EventDispatcher::onGuiEvent(const GuiEvent& event) {
    // Every live component hears GUI events; only the current dispatcher acts on them.
    if (current() != this) {
        return;
    }
    if (event.type == GuiEvent::Type::PointerDown) {
        press(event.position, event.button);
    } else {
        release(event.position, event.button);
    }
}

void EventDispatcher::updateHover(SceneObject* hit) {
    SceneObject* previous = m_pointer.pointerEnter.get();
    if (previous == hit) {
        return;
    }
    // Objects in both chains stay hovered and hear nothing. Moving from button A to button B under
    // one panel sends exit to A and enter to B, but nothing to the panel. All exits go out before
    // the first enter, each group from the innermost object outwards.
    const std::vector<SceneObject*> oldChain = chainOf(previous);
    const std::vector<SceneObject*> newChain = chainOf(hit);
    // Set before the events, so hovered() gives the new object inside the exit handlers too.
    m_pointer.pointerEnter = hit;
    for (SceneObject* node : oldChain) {
        if (!contains(newChain, node)) {
            sendToObject<PointerExitHandler>(
                node, m_pointer,
                [](PointerExitHandler& h, PointerEventData& d) { h.onPointerExit(d); });
        }
    }
    for (SceneObject* node : newChain) {
        if (!contains(oldChain, node)) {
            sendToObject<PointerEnterHandler>(
                node, m_pointer,
                [](PointerEnterHandler& h, PointerEventData& d) { h.onPointerEnter(d); });
        }
    }
}

void EventDispatcher::pointerMoved(Vec2 pixel) {
    m_pointer.delta = pixel - m_pointer.position;
    m_pointer.position = pixel;
    SceneObject* hit = raycast(pixel);
    m_pointer.pointerCurrentRaycast = hit;
    updateHover(hit);
    // Without a press, or when nothing under the press takes drags, a move changes only the hover.
    if (!m_pressed || !m_pointer.pointerDrag) {
        return;
    }
    // The distance is measured from the press, not from the last move. With a threshold of 10,
    // moves of 6 and then 5 pixels to the right start the drag on the second, at 11.
    if (!m_pointer.dragging && (pixel - m_pointer.pressPosition).length() >= m_dragThreshold) {
        m_pointer.dragging = true;
        sendToObject<BeginDragHandler>(
            m_pointer.pointerDrag.get(), m_pointer,
            [](BeginDragHandler& h, PointerEventData& d) { h.onBeginDrag(d); });
        // A drag taken by another object than the pressed one ends the press: it gets its
        // release now and no click later.
        if (m_pointer.pointerPress && m_pointer.pointerPress != m_pointer.pointerDrag) {
            sendToObject<PointerUpHandler>(
                m_pointer.pointerPress.get(), m_pointer,
                [](PointerUpHandler& h, PointerEventData& d) { h.onPointerUp(d); });
            m_pointer.eligibleForClick = false;
            m_pointer.pointerPress.reset();
        }
    }
    // The move that begins a drag also delivers the first onDrag, straight after onBeginDrag.
    if (m_pointer.dragging) {
        sendToObject<DragHandler>(m_pointer.pointerDrag.get(), m_pointer,
                                  [](DragHandler& h, PointerEventData& d) { h.onDrag(d); });
    }
}

void EventDispatcher::press(Vec2 pixel, int button) {
    // A touch may go down where no move was reported, so hover and position are brought up to date
    // first.
    if (m_pointer.position != pixel) {
        pointerMoved(pixel);
    }
    m_pressed = true;
    m_pointer.button = button;
    m_pointer.delta = {};
    m_pointer.position = pixel;
    // The press data is filled in before the down event, so its handler reads this press and not
    // the last one. pressPosition is also the point the drag threshold is measured from.
    m_pointer.pressPosition = pixel;
    m_pointer.dragging = false;
    m_pointer.eligibleForClick = true;
    // Hit-tested again because enter and exit handlers called by the move above may have changed
    // what lies under the pointer.
    SceneObject* hit = raycast(pixel);
    m_pointer.pointerCurrentRaycast = hit;
    m_pointer.pointerPressRaycast = hit;
    updateHover(hit);

    // Pressing somewhere else than the selected control takes the focus away from it.
    SceneObject* selectable = nullptr;
    // The nearest object with a SelectHandler is compared, so pressing a child of the selected
    // control keeps the focus. This step only clears the selection, and it runs before the down
    // event so that a selection made by the down handler is not undone.
    findHandler<SelectHandler>(hit, &selectable);
    if (selectable != m_selected.get()) {
        setSelected(nullptr);
    }

    SceneObject* pressed = sendUpward<PointerDownHandler>(
        hit, m_pointer, [](PointerDownHandler& h, PointerEventData& d) { h.onPointerDown(d); });
    // An object that takes clicks but no down event is still recorded as pressed; otherwise
    // release() would have nothing to match the click against.
    if (pressed == nullptr) {
        findHandler<PointerClickHandler>(hit, &pressed);
    }
    m_pointer.pointerPress = pressed;
    SceneObject* dragged = nullptr;
    // The drag target is looked up on its own and may be an ancestor of the pressed object, such
    // as a scrolling area around a button. It hears nothing until the threshold is passed.
    findHandler<DragHandler>(hit, &dragged);
    m_pointer.pointerDrag = dragged;
}

void EventDispatcher::release(Vec2 pixel, int button) {
    // The press is still on here, so a jump past the threshold begins the drag before it is
    // released.
    if (m_pointer.position != pixel) {
        pointerMoved(pixel);
    }
    // A release with no press on record is ignored, for instance when the dispatcher was disabled
    // in between.
    if (!m_pressed) {
        return;
    }
    m_pressed = false;
    m_pointer.button = button;
    m_pointer.position = pixel;
    SceneObject* hit = raycast(pixel);
    m_pointer.pointerCurrentRaycast = hit;

    SceneObject* pressed = m_pointer.pointerPress.get();
    // The up event goes to the pressed object wherever the pointer is now, so a button can leave
    // its pressed look.
    sendToObject<PointerUpHandler>(
        pressed, m_pointer, [](PointerUpHandler& h, PointerEventData& d) { h.onPointerUp(d); });
    SceneObject* clickTarget = nullptr;
    findHandler<PointerClickHandler>(hit, &clickTarget);
    // A click needs the press and the release to lead to the same object: pressing A and releasing
    // over B clicks neither.
    if (pressed != nullptr && pressed == clickTarget && m_pointer.eligibleForClick) {
        m_pointer.clickCount += 1;
        sendToObject<PointerClickHandler>(
            pressed, m_pointer,
            [](PointerClickHandler& h, PointerEventData& d) { h.onPointerClick(d); });
    }
    // As a player expects: the click lands first, then the drop, then the drag's end.
    if (m_pointer.pointerDrag && m_pointer.dragging) {
        // The drop goes to the nearest DropHandler under the pointer, the end of the drag to the
        // dragged object. A press that never passed the threshold sends neither.
        sendUpward<DropHandler>(hit, m_pointer,
                                [](DropHandler& h, PointerEventData& d) { h.onDrop(d); });
        sendToObject<EndDragHandler>(
            m_pointer.pointerDrag.get(), m_pointer,
            [](EndDragHandler& h, PointerEventData& d) { h.onEndDrag(d); });
    }
    // Cleared only after the handlers have run, so drop and end-drag handlers still find the drag
    // and its objects in the data.
    m_pointer.dragging = false;
    m_pointer.pointerPress.reset();
    m_pointer.pointerDrag.reset();
    m_pointer.eligibleForClick = false;
    updateHover(hit);
}

// ---- keys -----------------------------------------------------------------------------------

MoveDirection EventDispatcher::navigationThisFrame() {
    // Call this once per frame: it replaces m_lastAxes, and a second call would miss a stick push
    // the first one saw.
    Input* input = stageOf<Input>(host());
    if (input == nullptr) {
        return MoveDirection::None;
    }
    MoveDirection direction = MoveDirection::None;
    // One direction at most comes out of a frame. Up is tried first, then down, left and right,
    // and an arrow key beats the stick.
    if (input->keyDown(KeyCode::UpArrow)) {
        direction = MoveDirection::Up;
    } else if (input->keyDown(KeyCode::DownArrow)) {
        direction = MoveDirection::Down;
    } else if (input->keyDown(KeyCode::LeftArrow)) {
        direction = MoveDirection::Left;
    } else if (input->keyDown(KeyCode::RightArrow)) {
        direction = MoveDirection::Right;
    }
    // A stick moves the focus once each time it is pushed past half way.
    const Vec2 axes{input->axis(Input::kHorizontalAxis), input->axis(Input::kVerticalAxis)};
    if (direction == MoveDirection::None) {
        // The move comes on crossing the half-way mark: 0.3 then 0.6 moves up once, 0.6 then 0.7
        // does not. The stick must fall below 0.5 before it can move the focus up again.
        if (axes.y >= 0.5f && m_lastAxes.y < 0.5f) {
            direction = MoveDirection::Up;
        } else if (axes.y <= -0.5f && m_lastAxes.y > -0.5f) {
            direction = MoveDirection::Down;
        } else if (axes.x <= -0.5f && m_lastAxes.x > -0.5f) {
            direction = MoveDirection::Left;
        } else if (axes.x >= 0.5f && m_lastAxes.x < 0.5f) {
            direction = MoveDirection::Right;
        }
    }
    // Stored even when an arrow key won, so a stick pushed in that frame does not count as a new
    // push in the next.
    m_lastAxes = axes;
    return direction;
}

bool EventDispatcher::submitKeyDown(const Input& input) {
    return confirmKeyDown(input) || input.keyDown(KeyCode::Space);
}

bool EventDispatcher::confirmKeyDown(const Input& input) {
    return anyKeyDown(input, {KeyCode::Return, KeyCode::KeypadEnter, KeyCode::RemoteSelect,
                              KeyCode::JoystickButton0});
}

bool EventDispatcher::cancelKeyDown(const Input& input) {
    return anyKeyDown(input, {KeyCode::Escape, KeyCode::JoystickButton1});
}

Selectable* EventDispatcher::defaultSelection(const Selectable::Filter& reachable) const {
    // The preferred object is passed over while it is inactive, has no Selectable or is out of
    // reach; the search by position then decides.
    if (SceneObject* first = m_firstSelected.get();
        first != nullptr && first->activeInHierarchy()) {
        if (auto* selectable = first->getComponent<Selectable>();
            selectable != nullptr && reachable(*selectable)) {
            return selectable;
        }
    }
    // The top-left control: what a reader's eye meets first.
    Selectable* best = nullptr;
    Vec2 bestCenter;
    for (Selectable* candidate : Selectable::all()) {
        if (!candidate->isInteractable() ||
            candidate->navigation() == Selectable::Navigation::None || !reachable(*candidate)) {
            continue;
        }
        const Vec2 center = candidate->worldCenter();
        // Larger y is higher. Centres within 0.5 of each other count as one row, where the smaller
        // x wins: after (300, 100), a control at (100, 99.8) takes over, although it sits slightly
        // lower.
        if (best == nullptr || center.y > bestCenter.y + 0.5f ||
            (std::fabs(center.y - bestCenter.y) <= 0.5f && center.x < bestCenter.x)) {
            best = candidate;
            bestCenter = center;
        }
    }
    return best;
}

void EventDispatcher::navigate(MoveDirection direction) {
    // One filter serves the whole key press, for the old selection as well as the candidates.
    const Selectable::Filter reachable = reachability();
    SceneObject* selected = m_selected.get();
    // A selection that a page has covered since is as good as none: the keys start afresh on
    // what the player sees.
    if (selected == nullptr || !selected->activeInHierarchy() ||
        !selectionInReach(*selected, reachable)) {
        // This key press only picks a starting control; the direction is used from the next press
        // on. With nothing in reach, the old selection stays.
        if (Selectable* first = defaultSelection(reachable)) {
            setSelected(&first->sceneObject());
        }
        return;
    }
    AxisEventData data;
    data.selectedObject = m_selected;
    data.direction = direction;
    sendToObject<MoveHandler>(selected, data,
                              [](MoveHandler& h, AxisEventData& d) { h.onMove(d); });
    // The selected object hears the move first, and by setting used it can keep the arrow keys for
    // itself, as a slider would.
    if (data.used) {
        return;
    }
    auto* from = selected->getComponent<Selectable>();
    if (from == nullptr || from->navigation() == Selectable::Navigation::None) {
        return;
    }
    if (Selectable* next = from->findSelectable(direction, reachable)) {
        setSelected(&next->sceneObject());
    }
}

void EventDispatcher::update() {
    if (current() != this) {
        return;
    }
    if (SceneObject* selected = m_selected.get();
        selected != nullptr && !selected->activeInHierarchy()) {
        // A selection hidden since the last frame is let go before any key is looked at.
        setSelected(nullptr);
    }
    // With navigation off, the moves, the submit and the per-frame onUpdateSelected are all
    // skipped.
    if (!m_navigation) {
        return;
    }
    const MoveDirection direction = navigationThisFrame();
    if (direction != MoveDirection::None) {
        navigate(direction);
    }
    Input* input = stageOf<Input>(host());
    // Read after the move, so when a direction and submit arrive in one frame, the newly focused
    // control is the one submitted.
    SceneObject* selected = m_selected.get();
    if (input != nullptr && selected != nullptr && submitKeyDown(*input)) {
        // OK never presses a control the player cannot see.
        if (selectionInReach(*selected, reachability())) {
            BaseEventData data;
            data.selectedObject = m_selected;
            sendToObject<SubmitHandler>(selected, data,
                                        [](SubmitHandler& h, BaseEventData& d) { h.onSubmit(d); });
        }
    }
    // Read once more, since the submit handler may have cleared, changed or destroyed the
    // selection.
    if (SceneObject* still = m_selected.get()) {
        BaseEventData data;
        data.selectedObject = m_selected;
        sendToObject<UpdateSelectedHandler>(
            still, data, [](UpdateSelectedHandler& h, BaseEventData& d) { h.onUpdateSelected(d); });
    }
}

}  // namespace engine
