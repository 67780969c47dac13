#include "core/GameState.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {

// The live states, oldest first. A state is live from its construction to its destruction;
// the static accessors read the newest, so a game made inside a test case takes over from the
// case's own state while it lives and hands back when it ends.
std::vector<GameState*>& liveStates() {
    static std::vector<GameState*> states;
    return states;
}

}  // namespace

GameState::GameState() {
    liveStates().push_back(this);
}

GameState::~GameState() {
    // Parts go in the reverse order they were made: a later part may refer to an earlier one.
    // The state stays current while they go, so a part's destructor may still reach its
    // neighbours through the accessors.
    // A part that a destructor makes again joins the back of the order and goes next.
    while (!m_madeOrder.empty()) {
        const size_t id = m_madeOrder.back();
        m_madeOrder.pop_back();
        m_parts[id].object.reset();
    }
    std::vector<GameState*>& states = liveStates();
    states.erase(std::remove(states.begin(), states.end(), this), states.end());
}

GameState& GameState::current() {
    GameState* state = currentOrNull();
    if (state == nullptr) {
        throw std::logic_error("no game state is live: game code ran outside a game");
    }
    return *state;
}

GameState* GameState::currentOrNull() {
    const std::vector<GameState*>& states = liveStates();
    return states.empty() ? nullptr : states.back();
}

size_t GameState::nextPartId() {
    static std::atomic<size_t> next{0};
    return next++;
}
