#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/runtime/FrameStage.h"

namespace engine {
class Host;
}

/// The game's shared state in one object: the service slots, the managers' shared tables, the
/// flags the pages share, the table readers. The start-up makes one before anything reads it
/// and the host carries it as a stage, so it lives exactly as long as the game; a test makes a
/// fresh one for each case instead of putting globals back.
///
/// Each class keeps its share in a struct of its own and reaches it through part<T>(), so this
/// class sits at the bottom of the game's folders and knows none of them. The static forms the
/// game's code uses (`GameMain::if_game_over()`, `UIManager::musicManager()` and the like) are
/// thin accessors onto the current state.
class GameState : public engine::FrameStage {
public:
    GameState();
    ~GameState() override;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    /// The newest live state: the one the static accessors reach. Throws std::logic_error when
    /// none is live, which is a program error (game code running outside any game).
    static GameState& current();
    /// The newest live state, or nullptr when none is.
    static GameState* currentOrNull();

    /// This state's share of type `Part`, made with its defaults on first use and destroyed
    /// with the state, in the reverse order of first use.
    template <class Part>
    Part& part() {
        const size_t id = partId<Part>();
        if (id >= m_parts.size()) {
            m_parts.resize(id + 1);
        }
        Slot& slot = m_parts[id];
        if (slot.object == nullptr) {
            slot.object =
                Erased(new Part(), [](void* object) { delete static_cast<Part*>(object); });
            m_madeOrder.push_back(id);
        }
        return *static_cast<Part*>(slot.object.get());
    }

    /// The host that carries this state, or nullptr while none does (before the start-up hands
    /// it over, and in tests that run no app). Static helpers with no component of their own
    /// reach the clocks, the settings and the stages through it.
    engine::Host* host() const { return m_host; }
    /// Names the host that carries this state (the start-up calls this as it hands it over).
    void setHost(engine::Host* host) { m_host = host; }

private:
    using Erased = std::unique_ptr<void, void (*)(void*)>;
    struct Slot {
        Erased object{nullptr, [](void*) {}};
    };

    /// A small number per part type, the same for every state: the index of its slot.
    template <class Part>
    static size_t partId() {
        static const size_t id = nextPartId();
        return id;
    }
    static size_t nextPartId();

    std::vector<Slot> m_parts;
    std::vector<size_t> m_madeOrder;
    engine::Host* m_host = nullptr;
};
