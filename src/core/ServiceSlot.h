#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

/// A service slot for a manager component: a weak handle to the manager that also remembers
/// the scene object carrying it. Code below the manager's own folder (the delayed calls of
/// core/util) needs that object but cannot see the manager's class; the slot learns the object
/// where the manager is published, which is where the class is complete.
template <class T>
class ServiceSlot : public engine::Weak<T> {
public:
    ServiceSlot() = default;

    template <class U>
    requires std::is_convertible_v<U*, T*> ServiceSlot& operator=(U* manager) {
        engine::Weak<T>::operator=(engine::Weak<T>(manager));
        m_component = static_cast<engine::Component*>(manager);
        return *this;
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> ServiceSlot& operator=(U& manager) {
        return *this = &manager;
    }
    ServiceSlot& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() {
        engine::Weak<T>::reset();
        m_component.reset();
    }

    /// The scene object that carries the manager, or nullptr when the slot is empty or the
    /// manager is gone.
    engine::SceneObject* hostObject() const {
        engine::Component* component = m_component.get();
        return component == nullptr ? nullptr : &component->sceneObject();
    }

private:
    engine::Weak<engine::Component> m_component;
};
