/*
 * Separates the names the event dispatcher calls from the names a subclass may use. Each event
 * enters through a handler interface's method, which is final here and passes the same data object
 * on to a protected virtual hook. A subclass reacts by overriding hooks and can't replace the
 * entry points themselves.
 */
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace UISystem {

/// Takes every pointer, selection and drag event the event dispatcher sends an object and
/// hands it on to one protected hook per event. Subclasses whose public fields bear the
/// handler interfaces' names (a callback called onDrag, say) override the hooks instead.
class EventTriggerRelay : public engine::Component,
                          public engine::PointerEnterHandler,
                          public engine::PointerExitHandler,
                          public engine::DragHandler,
                          public engine::DropHandler,
                          public engine::PointerDownHandler,
                          public engine::PointerUpHandler,
                          public engine::PointerClickHandler,
                          public engine::SelectHandler,
                          public engine::UpdateSelectedHandler,
                          public engine::BeginDragHandler,
                          public engine::EndDragHandler {
public:
    void onPointerEnter(engine::PointerEventData& data) final { pointerEntered(data); }
    void onPointerExit(engine::PointerEventData& data) final { pointerExited(data); }
    // A subclass field called onDrag hides this method by name but doesn't override it. On an
    // EventTriggerListener, onDrag(data) therefore runs the callback field directly, while a call
    // through engine::DragHandler still lands here and reaches the dragged hook.
    void onDrag(engine::PointerEventData& data) final { dragged(data); }
    void onDrop(engine::PointerEventData& data) final { dropped(data); }
    void onPointerDown(engine::PointerEventData& data) final { pointerWentDown(data); }
    void onPointerUp(engine::PointerEventData& data) final { pointerWentUp(data); }
    void onPointerClick(engine::PointerEventData& data) final { clicked(data); }
    void onSelect(engine::BaseEventData& data) final { selected(data); }
    void onUpdateSelected(engine::BaseEventData& data) final { updatedWhileSelected(data); }
    void onBeginDrag(engine::PointerEventData& data) final { dragBegan(data); }
    void onEndDrag(engine::PointerEventData& data) final { dragEnded(data); }

protected:
    // The hooks have empty bodies instead of being pure, so a subclass overrides just the ones it
    // needs. Its type still implements every handler interface listed above, even for events whose
    // hook stays empty.
    virtual void pointerEntered(engine::PointerEventData&) {}
    virtual void pointerExited(engine::PointerEventData&) {}
    virtual void dragged(engine::PointerEventData&) {}
    virtual void dropped(engine::PointerEventData&) {}
    virtual void pointerWentDown(engine::PointerEventData&) {}
    virtual void pointerWentUp(engine::PointerEventData&) {}
    virtual void clicked(engine::PointerEventData&) {}
    virtual void selected(engine::BaseEventData&) {}
    virtual void updatedWhileSelected(engine::BaseEventData&) {}
    virtual void dragBegan(engine::PointerEventData&) {}
    virtual void dragEnded(engine::PointerEventData&) {}
};

}  // namespace UISystem
