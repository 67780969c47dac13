#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Weak.h"

namespace engine {

class Host;

class Scene;

/// A named node of the scene tree. It owns its children and its components; everything else
/// refers to it through Weak<SceneObject>. A tree that is not in a scene (an object template)
/// is inert: its components run only once the tree, or a clone of it, enters a scene.
class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    // ---- identity -------------------------------------------------------------------------
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    // ---- activation -----------------------------------------------------------------------
    bool activeSelf() const { return m_activeSelf; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const;
    void setActive(bool active);

    // ---- hierarchy ------------------------------------------------------------------------
    SceneObject* parent() const { return m_parent; }
    /// The scene this object lives in, or nullptr for a detached tree.
    Scene* scene() const { return m_scene; }
    /// The host of the scene this object is in, or nullptr while it is in none.
    Host* host() const;
    size_t childCount() const { return m_children.size(); }
    SceneObject* child(size_t index) const;
    /// Takes ownership of `child` as the last child; it leaves its old parent or scene.
    SceneObject& addChild(std::unique_ptr<SceneObject> child);
    /// Creates a new empty child.
    SceneObject& createChild(std::string name);
    /// Moves this object under `newParent` (nullptr: to the root of its scene).
    void setParent(SceneObject* newParent);
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    /// The names from the root object down to this one ("UIRoot/Canvas/Ok").
    std::string path() const;
    /// The descendant at a slash-separated child path ("a/b/c"), or nullptr.
    SceneObject* find(std::string_view path) const;
    /// Visits this object and all its descendants, depth first, parents before children.
    /// The visitor may change objects and add children (they are visited too), but a move,
    /// a reorder or an immediate destruction anywhere in the scene is refused and logged
    /// while a visit runs.
    void visit(const std::function<void(SceneObject&)>& visitor);

    // ---- components -----------------------------------------------------------------------
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component& addComponent(std::unique_ptr<Component> component);
    /// Removes and destroys a component at once.
    void removeComponent(Component& component);
    size_t componentCount() const { return m_components.size(); }
    Component* component(size_t index) const { return m_components[index].get(); }

    template <class T>
    T* getComponent() const {
        for (const auto& component : m_components) {
            if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->m_destroyed) {
                return typed;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> found;
        collectComponents<T>(found, false, false);
        return found;
    }
    /// The first T on this object or a descendant, depth first; inactive ones only if asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collectComponents<T>(found, true, includeInactive, 1);
        return found.empty() ? nullptr : found.front();
    }
    /// Every T on this object and its descendants, depth first; inactive ones only if asked.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collectComponents<T>(found, true, includeInactive);
        return found;
    }
    /// The first T on this object or one of its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* node = this; node != nullptr; node = node->m_parent) {
            if (T* found = node->getComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    // ---- cloning and destruction ----------------------------------------------------------
    /// A deep copy with its components and children, detached from any scene.
    std::unique_ptr<SceneObject> clone() const;
    /// Destroys this object with its children and components at the end of the frame.
    void destroy();
    /// Destroys this object with its children and components now.
    void destroyImmediate();
    bool destroyPending() const { return m_pendingDestroy; }

    /// Keeps this root object alive when the App replaces the scene.
    void keepAcrossScenes() { m_keepAcrossScenes = true; }
    bool keptAcrossScenes() const { return m_keepAcrossScenes; }

private:
    friend class Scene;
    friend class Component;
    friend class Transform;

    /// Notes that what this object shows has changed, for its scene's host (see
    /// Host::sceneChanges); nothing while it is in no scene.
    void noteChange() const;

    template <class T>
    void collectComponents(std::vector<T*>& found, bool recursive, bool includeInactive,
                           size_t limit = SIZE_MAX) const {
        if (!includeInactive && !activeInHierarchy()) {
            return;
        }
        for (const auto& component : m_components) {
            if (found.size() >= limit) {
                return;
            }
            if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->m_destroyed) {
                found.push_back(typed);
            }
        }
        if (recursive) {
            for (const auto& child : m_children) {
                child->collectComponents<T>(found, true, includeInactive, limit);
            }
        }
    }

    /// Releases a direct child for a move within the scene; the tree stays alive as it is,
    /// so it must be put back into the scene at once.
    std::unique_ptr<SceneObject> detachChild(SceneObject& child);
    /// Whether a visit is walking this object's scene; if so, logs that `change` of this
    /// object is refused, naming its path.
    bool refusedWhileVisited(std::string_view change) const;
    /// The internal steps behind a checked change: the public entry has already refused.
    void assertNotVisited() const;
    void cloneInto(SceneObject& copy, CloneMap& map) const;
    void remapClone(SceneObject& copy, const CloneMap& map) const;
    void attachToScene(Scene* scene);
    /// Brings every component's lifecycle state in line with the tree's activation.
    void refreshLiveness();
    /// Brings one component's lifecycle state in line with its object and enabled flag.
    void refreshComponent(Component& component);
    void teardown();
    std::unique_ptr<SceneObject> releaseFromOwner();
    std::vector<Weak<SceneObject>> childHandles() const;
    std::vector<Weak<Component>> componentHandles() const;

    std::string m_name;
    bool m_activeSelf = true;
    int m_layer = 0;
    bool m_keepAcrossScenes = false;
    bool m_pendingDestroy = false;
    bool m_tornDown = false;
    Transform m_transform{*this};
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace engine
