/*
 * Delays events by counting takeDue calls: an event pushed with framesLater 1 stays through the
 * first call, which lowers it to 0, and comes out of the second.
 */
#include "engine/input/InputQueue.h"

namespace engine {

void InputQueue::push(InputEvent event, uint32_t framesLater) {
    m_entries.push_back({std::move(event), framesLater});
}

std::vector<InputEvent> InputQueue::takeDue() {
    std::vector<InputEvent> due;
    std::vector<Entry> waiting;
    for (Entry& entry : m_entries) {
        if (entry.framesLater == 0) {
            due.push_back(std::move(entry.event));
        } else {
            entry.framesLater -= 1;
            waiting.push_back(std::move(entry));
        }
    }
    m_entries = std::move(waiting);
    return due;
}

}  // namespace engine
