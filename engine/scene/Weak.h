#pragma once

#include <memory>

namespace engine {

/// A non-owning handle to a scene object or component that reads empty once its target is
/// destroyed. Use it for every reference that can outlive what it points at.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* target) : m_target(target) {
        if (target != nullptr) {
            m_token = target->lifeToken();
        }
    }
    Weak(T& target) : Weak(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Weak(const Weak<U>& other) : Weak(other.get()) {}

    /// The target, or nullptr once it has been destroyed.
    T* get() const { return m_token.expired() ? nullptr : m_target; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }
    void reset() { *this = Weak(); }

    friend bool operator==(const Weak& a, const Weak& b) { return a.get() == b.get(); }
    friend bool operator==(const Weak& a, const T* b) { return a.get() == b; }

private:
    T* m_target = nullptr;
    std::weak_ptr<const void> m_token;
};

}  // namespace engine
