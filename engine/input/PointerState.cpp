/*
 * Filters pointer input: moveTo drops a repeated position, and takesFinger lets a finger claim the
 * pointer only while m_finger is negative.
 */
#include "engine/input/PointerState.h"

namespace engine {

void PointerState::moveTo(Vec2 position) {
    if (position == m_position) {
        return;
    }
    m_position = position;
    if (m_moved) {
        m_moved(position);
    }
}

bool PointerState::takesFinger(long long finger, bool fingerDown) {
    if (fingerDown && m_finger < 0) {
        m_finger = finger;
    }
    return finger == m_finger;
}

}  // namespace engine
