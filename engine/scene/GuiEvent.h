#pragma once

#include "engine/base/Vectors.h"

namespace engine {

/// A pointer press or release, delivered to every active component's onGuiEvent.
/// Positions are in render pixels (the window's pixels when the picture fills it) with the
/// origin at the top left and y growing downward.
struct GuiEvent {
    enum class Type { PointerDown, PointerUp };
    Type type = Type::PointerDown;
    Vec2 position;
    /// 0 for the primary button or a touch.
    int button = 0;
};

}  // namespace engine
