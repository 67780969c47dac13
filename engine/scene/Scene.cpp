/*
 * Holds the root objects and a flat list of weak component handles, and runs the per-frame passes
 * over them. A component joins the list when SceneObject::refreshComponent first awakens it, and
 * updates and events walk that list by index. Destruction is deferred: marks made during the frame
 * raise one flag, and destroyPending later collects what is marked and removes it. Hooks called
 * from these passes can add or destroy objects, so the loops rely on indices and weak handles
 * rather than iterators.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/base/Assert.h"
#include "engine/scene/Host.h"

namespace engine {

// The scene keeps references to the host and its scheduler, so both must outlive it: the
// destructor still notifies the host through clear.
Scene::Scene(Host& host, std::string name)
    : m_host(host), m_tasks(host.tasks()), m_name(std::move(name)) {}

Scene::~Scene() {
    clear();
}

SceneObject& Scene::createObject(std::string name) {
    return addRoot(std::make_unique<SceneObject>(std::move(name)));
}

SceneObject& Scene::addRoot(std::unique_ptr<SceneObject> root) {
    ENGINE_ASSERT(root != nullptr && root->parent() == nullptr, "a root object has no parent");
    SceneObject& added = *root;
    m_roots.push_back(std::move(root));
    // The scene pointer has to be set on the whole tree before refreshLiveness, which awakens
    // nothing in an object without a scene.
    added.attachToScene(this);
    m_host.noteSceneChange();
    added.refreshLiveness();
    return added;
}

// The released tree keeps its scene pointer, so the caller must put it back or let it die. Returns
// null when the object is not a root of this scene.
std::unique_ptr<SceneObject> Scene::releaseRoot(SceneObject& root) {
    ENGINE_ASSERT(m_visitDepth == 0, "the scene tree changed while a visit was walking it");
    auto found = std::find_if(m_roots.begin(), m_roots.end(),
                              [&](const auto& owned) { return owned.get() == &root; });
    if (found == m_roots.end()) {
        return nullptr;
    }
    m_host.noteSceneChange();
    std::unique_ptr<SceneObject> released = std::move(*found);
    m_roots.erase(found);
    return released;
}

SceneObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : m_roots) {
        // Only the first root with this name is tried. "UIRoot" gives the root itself, but
        // "UIRoot/" gives null, as the path left over is empty.
        if (root->name() == rootName) {
            return slash == std::string_view::npos ? root.get()
                                                   : root->find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

SceneObject* Scene::findActiveAnywhere(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    SceneObject* found = nullptr;
    // By index: a visitor may add root objects, which moves the vector.
    for (size_t i = 0; i < m_roots.size(); ++i) {
        m_roots[i]->visit([&](SceneObject& node) {
            // A visit cannot be stopped early, so after a hit the remaining calls return at once.
            // An inactive match does not end the search, since a later node of the same name may
            // be active.
            if (found != nullptr || node.name() != first) {
                return;
            }
            SceneObject* candidate = rest.empty() ? &node : node.find(rest);
            if (candidate != nullptr && candidate->activeInHierarchy()) {
                found = candidate;
            }
        });
        if (found != nullptr) {
            break;
        }
    }
    return found;
}

void Scene::registerComponent(Component& component) {
    m_components.emplace_back(&component);
}

void Scene::updateComponents() {
    // Components that come alive during the pass get their first update next frame.
    const size_t count = m_components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = m_components[i].get();
        if (component == nullptr || !component->m_live) {
            continue;
        }
        if (!component->m_started) {
            component->m_started = true;
            component->start();
            // start may have removed or disabled this very component, so the handle is read again
            // before update.
            if (!m_components[i] || !component->m_live) {
                continue;
            }
        }
        component->update();
    }
    compactComponents();
}

void Scene::dispatchGuiEvent(const GuiEvent& event) {
    const size_t count = m_components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = m_components[i].get();
        if (component != nullptr && component->m_live) {
            component->onGuiEvent(event);
        }
    }
}

void Scene::compactComponents() {
    std::erase_if(m_components, [](const Weak<Component>& handle) { return handle.expired(); });
}

void Scene::markPendingDestroy() {
    m_hasPendingDestroy = true;
}

void Scene::destroyPending() {
    // Destroying may mark more (onDestroy hooks); repeat until the frame is clean.
    while (m_hasPendingDestroy) {
        // Lowered before the scan, so that a mark made by a hook further down raises it again and
        // brings another round.
        m_hasPendingDestroy = false;
        std::vector<Weak<SceneObject>> objects;
        std::vector<Weak<Component>> components;
        for (size_t i = 0; i < m_roots.size(); ++i) {
            m_roots[i]->visit([&](SceneObject& node) {
                if (node.m_pendingDestroy) {
                    objects.emplace_back(&node);
                }
                for (const auto& component : node.m_components) {
                    if (component->m_pendingDestroy) {
                        components.emplace_back(component.get());
                    }
                }
            });
        }
        // Removal is refused during a visit, so it waits until both lists are complete. A handle
        // is null here if an earlier removal freed its target, such as a marked child of a marked
        // parent.
        for (const Weak<Component>& component : components) {
            if (component) {
                component->sceneObject().removeComponent(*component);
            }
        }
        for (const Weak<SceneObject>& object : objects) {
            if (object) {
                object->destroyImmediate();
            }
        }
    }
    compactComponents();
}

void Scene::moveKeptRootsTo(Scene& next) {
    m_host.noteSceneChange();
    next.m_host.noteSceneChange();
    std::vector<SceneObject*> kept;
    for (auto& root : m_roots) {
        if (root->keptAcrossScenes() && !root->destroyPending()) {
            kept.push_back(root.get());
            root->attachToScene(&next);
            next.m_roots.push_back(std::move(root));
        }
    }
    std::erase(m_roots, nullptr);
    // What a kept tree marked for destruction this frame is destroyed in the new scene.
    next.m_hasPendingDestroy = next.m_hasPendingDestroy || m_hasPendingDestroy;
    // Their components keep their place in the update order.
    for (Weak<Component>& handle : m_components) {
        // attachToScene has already changed the scene pointer of the moved trees, which is how
        // their components are told apart from those that stay.
        if (handle && handle->sceneObject().scene() == &next) {
            next.m_components.push_back(handle);
            handle.reset();
        }
    }
    compactComponents();
}

void Scene::clear() {
    m_host.noteSceneChange();
    // All roots are torn down before the vector frees them, so a hook in one tree can still reach
    // objects in another.
    for (size_t i = 0; i < m_roots.size(); ++i) {
        if (m_roots[i]) {
            m_roots[i]->teardown();
        }
    }
    m_roots.clear();
    m_components.clear();
}

}  // namespace engine
