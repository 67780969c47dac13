#pragma once

#include <cstdint>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

/// The input events waiting for a coming frame, in the order they were queued. An event is
/// due at the start of the next frame, or a given number of frames after it (a key tap comes
/// up one frame after it went down).
class InputQueue {
public:
    /// Queues an event for the start of the next frame, or `framesLater` frames after it.
    void push(InputEvent event, uint32_t framesLater = 0);
    /// The events due at the start of this frame, in queue order; later ones move a frame closer.
    std::vector<InputEvent> takeDue();
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        InputEvent event;
        uint32_t framesLater;
    };
    std::vector<Entry> m_entries;
};

}  // namespace engine
