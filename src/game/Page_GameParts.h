#pragma once

// Helpers shared by the source files of Page_Game (the board, the page, the channel login and the
// tasks with talk), which split the one class by subject.

#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace Page_GameParts {

inline constexpr int kTaskSlots = 3;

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
