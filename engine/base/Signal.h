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
template <class... Args>
class Signal {
public:
    [[nodiscard]] Connection connect(std::function<void(Args...)> listener) {
        auto alive = std::make_shared<bool>(true);
        m_slots.push_back({alive, std::move(listener)});
        return Connection(alive);
    }

    /// Calls every connected listener in the order they connected. Listeners may connect or
    /// disconnect others while it runs; new ones are called from the next emit on.
    void emit(Args... args) {
        const size_t count = m_slots.size();
        for (size_t i = 0; i < count; ++i) {
            if (*m_slots[i].alive) {
                auto listener = m_slots[i].listener;
                listener(args...);
            }
        }
        std::erase_if(m_slots, [](const Slot& slot) { return !*slot.alive; });
    }

    size_t listenerCount() const {
        size_t count = 0;
        for (const Slot& slot : m_slots) {
            count += *slot.alive ? 1 : 0;
        }
        return count;
    }

private:
    struct Slot {
        std::shared_ptr<bool> alive;
        std::function<void(Args...)> listener;
    };
    std::vector<Slot> m_slots;
};

}  // namespace engine
