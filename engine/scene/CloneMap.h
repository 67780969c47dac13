#pragma once

#include <unordered_map>

#include "engine/scene/Object.h"
#include "engine/scene/Weak.h"

namespace engine {

/// During a deep clone: which original object became which copy, so that components can
/// point their references at the copies inside the cloned tree.
class CloneMap {
public:
    void add(const Object& original, Object& copy) { m_copies[&original] = &copy; }

    /// The copy of `original` when it lies inside the cloned tree, else `original` itself.
    template <class T>
    Weak<T> remap(const Weak<T>& original) const {
        T* target = original.get();
        if (target == nullptr) {
            return {};
        }
        auto found = m_copies.find(static_cast<const Object*>(target));
        return found == m_copies.end() ? original : Weak<T>(static_cast<T*>(found->second));
    }

private:
    std::unordered_map<const Object*, Object*> m_copies;
};

}  // namespace engine
