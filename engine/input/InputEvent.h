#pragma once

#include <string>

#include "engine/base/Vectors.h"

namespace engine {

/// One thing a player did, from a device or injected: a key going down or up, the pointer
/// pressing, releasing or moving, typed text, an input method's composition, an axis reading.
struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerUp,
        PointerMove,
        Text,
        Composition,
        Axis
    };

    Kind kind = Kind::KeyDown;
    /// The key number, or the pointer button.
    int code = 0;
    /// Where the pointer is, in render pixels. (Every field has an initialiser, so events are
    /// built with designated initialisers naming only the fields that matter.)
    Vec2 position{};
    /// Typed text, the composition, or the axis name.
    std::string text{};
    /// The axis reading.
    float value = 0;
};

}  // namespace engine
