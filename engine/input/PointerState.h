#pragma once

#include <functional>

#include "engine/base/Vectors.h"

namespace engine {

/// The pointer as the frame sees it: the mouse, or the first finger on a touch screen. Knows
/// where it is, whether it is pressed and which finger drives it, and tells a listener when it
/// moves.
class PointerState {
public:
    Vec2 position() const { return m_position; }
    bool held() const { return m_held; }

    /// Moves the pointer; the listener hears only real moves.
    void moveTo(Vec2 position);
    void setHeld(bool held) { m_held = held; }
    void setMovedListener(std::function<void(Vec2)> listener) { m_moved = std::move(listener); }

    /// Whether a finger's event drives the pointer: the first finger down takes it until it
    /// lifts, and other fingers are ignored meanwhile.
    bool takesFinger(long long finger, bool fingerDown);
    /// The driving finger lifted.
    void releaseFinger() { m_finger = -1; }

private:
    Vec2 m_position;
    bool m_held = false;
    long long m_finger = -1;
    std::function<void(Vec2)> m_moved;
};

}  // namespace engine
