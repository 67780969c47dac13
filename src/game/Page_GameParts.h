#pragma once

// Helpers shared by the game page and the parts it owns (its tasks and talk, its login).

#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace Page_GameParts {

// The other pages, opened by name: they are registered by the start-up sequence when they
// exist, and until then opening one logs that it is not registered.
inline constexpr const char* kResultPage = "Page_End";
inline constexpr const char* kExitPage = "Page_Exit";
inline constexpr const char* kSettingsPage = "Page_Setting";

inline void setActive(const engine::Weak<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

template <class T>
inline void setActive(const engine::Weak<T>& component, bool active) {
    if (component) {
        component->sceneObject().setActive(active);
    }
}

}  // namespace Page_GameParts
