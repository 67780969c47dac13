/*
 * Routes what a component asks for through its owner to the scene. The owner is null until the
 * component is attached and the owner's scene may be null as well, so both are tested before use.
 * Enabling and destroying set a flag here, then tell the owner or scene; tasks go to the scene's
 * scheduler with this component as their host.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/base/Assert.h"
#include "engine/log/Log.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TaskScheduler.h"

namespace engine {

// Only the enabled flag carries over: the copy has no owner and has not awoken, started or gone
// live.
Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}

Component::~Component() = default;

Host* Component::host() const {
    const Scene* scene = m_owner != nullptr ? m_owner->scene() : nullptr;
    return scene != nullptr ? &scene->host() : nullptr;
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    noteChange();
    if (m_owner != nullptr && m_owner->scene() != nullptr) {
        m_owner->refreshComponent(*this);
    }
}

void Component::noteChange() const {
    if (m_owner != nullptr) {
        m_owner->noteChange();
    }
}

TaskHandle Component::startTask(FrameTask task) {
    // Awake may start tasks too: the component comes alive right after it.
    const bool aboutToLive = m_awoken && !m_destroyed && m_enabled && m_owner != nullptr &&
                             m_owner->scene() != nullptr && m_owner->activeInHierarchy();
    // The start call below follows the owner and its scene untested, so m_live must be true only
    // while both exist.
    if (!m_live && !aboutToLive) {
        Log::error("cannot start a task on " + typeName() +
                   (m_owner ? " of " + m_owner->name() : std::string()) +
                   ": it is not active in a scene");
        return {};
    }
    return m_owner->scene()->tasks().start(*this, std::move(task));
}

void Component::stopAllTasks() {
    if (m_owner != nullptr && m_owner->scene() != nullptr) {
        m_owner->scene()->tasks().stopAll(*this);
    }
}

void Component::destroy() {
    if (m_pendingDestroy || m_owner == nullptr) {
        return;
    }
    // Set first, so a repeated call returns early.
    m_pendingDestroy = true;
    if (m_owner->scene() != nullptr) {
        m_owner->scene()->markPendingDestroy();
    }
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled buffer comes from malloc, hence the free after copying it; on failure the
    // mangled name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace engine
