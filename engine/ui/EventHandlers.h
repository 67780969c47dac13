#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

// The event dispatcher sends each UI event to the first component able to take it, on the
// object the event concerns or its nearest ancestor that has one. A component takes an event
// by implementing the matching interface below.

/// The pointer came over the object.
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& data) = 0;
};

/// The pointer left the object.
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& data) = 0;
};

/// The pointer went down on the object.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& data) = 0;
};

/// The pointer that went down on the object came up (anywhere).
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& data) = 0;
};

/// The pointer went down and up on the object without a drag taking it away.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& data) = 0;
};

/// A pointer pressed on the object moved past the drag threshold.
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& data) = 0;
};

/// The dragging pointer moved.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& data) = 0;
};

/// The dragging pointer came up.
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& data) = 0;
};

/// A drag ended with the pointer over the object.
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual void onDrop(PointerEventData& data) = 0;
};

/// The object became the selected (focused) one.
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    virtual void onSelect(BaseEventData& data) = 0;
};

/// The object stopped being the selected one.
class DeselectHandler {
public:
    virtual ~DeselectHandler() = default;
    virtual void onDeselect(BaseEventData& data) = 0;
};

/// Once per frame while the object is selected.
class UpdateSelectedHandler {
public:
    virtual ~UpdateSelectedHandler() = default;
    virtual void onUpdateSelected(BaseEventData& data) = 0;
};

/// The submit key (Return, Enter, Space, the pad's first button) went down while selected.
class SubmitHandler {
public:
    virtual ~SubmitHandler() = default;
    virtual void onSubmit(BaseEventData& data) = 0;
};

/// A navigation move while selected; set `data.used` to keep the focus where it is.
class MoveHandler {
public:
    virtual ~MoveHandler() = default;
    virtual void onMove(AxisEventData& data) = 0;
};

}  // namespace engine
