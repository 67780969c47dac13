#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/PointerEventData.h"
#include "ui/EventTriggerRelay.h"

namespace UISystem {

/// Forwards a scene object's pointer, selection and drag events to callbacks that code sets
/// after `Get`. Unset callbacks are skipped. A click that arrives while a drag is under way
/// is swallowed, so that letting go of a drag never also counts as a tap.
class EventTriggerListener : public engine::Cloneable<EventTriggerListener, EventTriggerRelay> {
public:
    using PointerEventDelegate = std::function<void(engine::PointerEventData&)>;
    using GameObjectDelegate = std::function<void(engine::PointerEventData&, engine::SceneObject&)>;
    using BaseEventDelegate = std::function<void(engine::BaseEventData&)>;

    EventTriggerListener() = default;
    /// A copy for a cloned object starts with no callbacks and outside a drag: callbacks are
    /// set by code on the object it wires, never carried over to another object.
    EventTriggerListener(const EventTriggerListener& other);

    PointerEventDelegate onClick;
    PointerEventDelegate onDown;
    PointerEventDelegate onEnter;
    PointerEventDelegate onExit;
    PointerEventDelegate onUp;
    PointerEventDelegate onDrag;
    PointerEventDelegate onDrop;
    PointerEventDelegate onBeginDrag;
    PointerEventDelegate onEndDrag;
    GameObjectDelegate onObjClick;
    GameObjectDelegate onObjDown;
    GameObjectDelegate onObjEnter;
    GameObjectDelegate onObjExit;
    GameObjectDelegate onObjUp;
    BaseEventDelegate onSelect;
    BaseEventDelegate onUpdateSelect;

    /// The listener on `node`, added when it has none.
    static EventTriggerListener& Get(engine::SceneObject& node);

    /// Whether a drag is under way.
    bool dragging() const { return IsDraging; }

    /// Lets templates name "EventTriggerListener" (it has no fields).
    static void registerType(engine::ComponentRegistry& registry);

protected:
    void pointerEntered(engine::PointerEventData& data) override;
    void pointerExited(engine::PointerEventData& data) override;
    void dragged(engine::PointerEventData& data) override;
    void dropped(engine::PointerEventData& data) override;
    void pointerWentDown(engine::PointerEventData& data) override;
    void pointerWentUp(engine::PointerEventData& data) override;
    void clicked(engine::PointerEventData& data) override;
    void selected(engine::BaseEventData& data) override;
    void updatedWhileSelected(engine::BaseEventData& data) override;
    void dragBegan(engine::PointerEventData& data) override;
    void dragEnded(engine::PointerEventData& data) override;

private:
    void forward(const PointerEventDelegate& call, const GameObjectDelegate& objectCall,
                 engine::PointerEventData& data);

    bool IsDraging = false;
};

}  // namespace UISystem
