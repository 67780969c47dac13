#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GuiEvent.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace engine {

class Host;
class TaskScheduler;

/// The live scene tree: its root objects and, in creation order, every component that lives
/// in it. The App drives it once per frame.
class Scene {
public:
    /// A scene whose components reach `host` and host their frame tasks on its scheduler.
    Scene(Host& host, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return m_name; }
    /// What the scene's components reach of the program that runs them.
    Host& host() const { return m_host; }
    /// The scheduler that runs the frame tasks of this scene's components.
    TaskScheduler& tasks() const { return m_tasks; }

    /// Creates an empty root object.
    SceneObject& createObject(std::string name);
    /// Takes ownership of a detached tree as a new root object; its components come alive.
    SceneObject& addRoot(std::unique_ptr<SceneObject> root);
    size_t rootCount() const { return m_roots.size(); }
    SceneObject* root(size_t index) const { return m_roots[index].get(); }
    /// The object at a path whose first name is a root object's ("UIRoot/Canvas").
    SceneObject* find(std::string_view path) const;
    /// The first active object anywhere in the scene whose name or path matches.
    SceneObject* findActiveAnywhere(std::string_view nameOrPath) const;

    /// Calls update on every live component in creation order (start first, once).
    void updateComponents();
    /// Sends a pointer event to every live component in creation order.
    void dispatchGuiEvent(const GuiEvent& event);
    /// Destroys what was marked with destroy() during the frame.
    void destroyPending();
    /// Moves the roots that asked to survive a scene change into `next`, alive as they are.
    void moveKeptRootsTo(Scene& next);
    /// Destroys every object now.
    void clear();

private:
    friend class SceneObject;
    friend class Component;

    void registerComponent(Component& component);
    void markPendingDestroy();
    std::unique_ptr<SceneObject> releaseRoot(SceneObject& root);
    void compactComponents();

    Host& m_host;
    TaskScheduler& m_tasks;
    std::string m_name;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
    std::vector<Weak<Component>> m_components;
    bool m_hasPendingDestroy = false;
    /// Visits in progress; the tree must not change under one.
    int m_visitDepth = 0;
};

}  // namespace engine
