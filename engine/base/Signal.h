#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// Keeps one listener of a Signal connected for as long as it lives.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::shared_ptr<bool> alive) : m_alive(std::move(alive)) {}
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        disconnect();
        m_alive = std::move(other.m_alive);
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (m_alive) {
            *m_alive = false;
            m_alive.reset();
        }
    }
    bool connected() const { return m_alive && *m_alive; }

private:
    std::shared_ptr<bool> m_alive;
};

/// A multi-listener event; each listener stays connected while its Connection lives.
///
/// Safe to change while it emits: a listener may connect others (they hear the next emit on),
/// disconnect any listener, itself included (it is not called again, not even later in the
/// same emit), emit the signal again, or destroy the object that owns the signal (the emit
/// then stops at once). Slots are shared with the emit that calls them and removed only when
/// no emit is running.
template <class... Args>
class Signal {
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        m_state->destroyed = true;
        disconnectAll();
    }

    [[nodiscard]] Connection connect(std::function<void(Args...)> listener) {
        auto alive = std::make_shared<bool>(true);
        auto slot = std::make_shared<Slot>();
        slot->alive = alive;
        slot->listener = std::move(listener);
        m_state->slots.push_back(std::move(slot));
        return Connection(alive);
    }

    /// Connects a member function of an object that watches its own life through
    /// lifeToken() (scene objects and components do). The listener stays connected for as long
    /// as the object and the signal live, and is dropped once the object is destroyed, so it is
    /// never called on a dead object and needs no Connection kept beside it.
    template <class T>
    void connect(T* object, void (T::*method)(Args...)) {
        auto slot = std::make_shared<Slot>();
        slot->alive = std::make_shared<bool>(true);
        slot->listener = [object, method](Args... args) { (object->*method)(args...); };
        slot->owner = object->lifeToken();
        slot->hasOwner = true;
        m_state->slots.push_back(std::move(slot));
    }

    /// Disconnects every listener.
    void disconnectAll() {
        for (const auto& slot : m_state->slots) {
            *slot->alive = false;
        }
        compact(*m_state);
    }

    /// Calls every connected listener in the order they connected.
    void emit(Args... args) {
        // The state outlives this call even when a listener destroys the signal.
        const std::shared_ptr<State> state = m_state;
        ++state->emitting;
        const size_t count = state->slots.size();
        for (size_t i = 0; i < count && !state->destroyed; ++i) {
            const std::shared_ptr<Slot> slot = state->slots[i];
            if (slot->live()) {
                slot->listener(args...);
            }
        }
        --state->emitting;
        compact(*state);
    }

    size_t listenerCount() const {
        size_t count = 0;
        for (const auto& slot : m_state->slots) {
            count += slot->live() ? 1 : 0;
        }
        return count;
    }

private:
    struct Slot {
        std::shared_ptr<bool> alive;
        std::function<void(Args...)> listener;
        /// The object whose member function the listener calls, when it has one.
        std::weak_ptr<const void> owner;
        bool hasOwner = false;

        /// Connected, and its object (if any) not destroyed; a destroyed object disconnects.
        bool live() {
            if (*alive && hasOwner && owner.expired()) {
                *alive = false;
            }
            return *alive;
        }
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        int emitting = 0;
        bool destroyed = false;
    };

    /// Drops disconnected slots unless an emit is walking them by index.
    static void compact(State& state) {
        if (state.emitting == 0) {
            std::erase_if(state.slots, [](const auto& slot) { return !slot->live(); });
        }
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace engine
