/*
 * Takes controls outside a covering page out of key navigation and remembers them by weak
 * reference, so release can restore those still alive.
 */
#include "game/CoveringPageFocus.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Selectable.h"

namespace {

// The walk starts at the object itself, so the page counts as below itself.
bool isBelow(const engine::SceneObject& object, const engine::SceneObject& ancestor) {
    for (const engine::SceneObject* node = &object; node != nullptr; node = node->parent()) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CoveringPageFocus::hold(const engine::SceneObject& page) {
    for (engine::Selectable* control : engine::Selectable::all()) {
        // A control taken earlier now reads None, so repeated holds do not list it twice, and
        // release can put back Automatic without storing a mode.
        if (control->navigation() != engine::Selectable::Navigation::Automatic ||
            isBelow(control->sceneObject(), page)) {
            continue;
        }
        control->setNavigation(engine::Selectable::Navigation::None);
        m_taken.emplace_back(control);
    }
}

void CoveringPageFocus::release() {
    for (const engine::Weak<engine::Selectable>& taken : m_taken) {
        if (engine::Selectable* control = taken.get()) {
            control->setNavigation(engine::Selectable::Navigation::Automatic);
        }
    }
    m_taken.clear();
}
