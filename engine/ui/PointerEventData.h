#pragma once

#include "engine/base/Vectors.h"
#include "engine/scene/Weak.h"

namespace engine {

class SceneObject;

/// What a UI event handler learns about the event: the selected object for selection and
/// submit events, and the pointer's state for pointer events.
struct BaseEventData {
    Weak<SceneObject> selectedObject;
};

/// A pointer press, release, move or drag as the event dispatcher sees it. Positions are in
/// render pixels, origin at the top left, y growing downward.
struct PointerEventData : BaseEventData {
    Vec2 position;
    Vec2 pressPosition;
    /// Movement since the previous pointer event.
    Vec2 delta;
    int button = 0;
    /// The object under the pointer (the graphic hit), or empty.
    Weak<SceneObject> pointerCurrentRaycast;
    /// The object hit when the pointer went down.
    Weak<SceneObject> pointerPressRaycast;
    /// The object that took the press (its down handler), or empty.
    Weak<SceneObject> pointerPress;
    /// The object that takes the drag, or empty.
    Weak<SceneObject> pointerDrag;
    /// The object the pointer is over (its enter handler), or empty.
    Weak<SceneObject> pointerEnter;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
};

/// The direction of a navigation move.
enum class MoveDirection { None, Left, Up, Right, Down };

/// A navigation move (arrow keys or a stick) sent to the selected object first.
struct AxisEventData : BaseEventData {
    MoveDirection direction = MoveDirection::None;
    /// Set by a handler that used the move, so that focus does not move as well.
    bool used = false;
};

}  // namespace engine
