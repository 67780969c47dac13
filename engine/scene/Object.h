#pragma once

#include <memory>

namespace engine {

/// Base of everything a Weak<T> handle can point at: scene objects and components.
/// Each object owns a life token; handles watch the token and read empty once it is gone.
class Object {
public:
    Object() : m_lifeToken(std::make_shared<char>(0)) {}
    // A copy is a new object with a life of its own, never an alias of the original.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    /// The token that handles to this object watch.
    std::weak_ptr<const void> lifeToken() const { return m_lifeToken; }

private:
    std::shared_ptr<const void> m_lifeToken;
};

}  // namespace engine
