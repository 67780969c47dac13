#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/scene/CloneMap.h"
#include "engine/scene/GuiEvent.h"
#include "engine/scene/Object.h"
#include "engine/scene/Weak.h"

namespace engine {

class FrameTask;
class Host;
class Scene;
class SceneObject;
class TaskHandle;

/// Behaviour attached to a scene object. The scene calls the lifecycle hooks:
/// awake when the component first lives in an active object of a scene, onEnable and onDisable
/// whenever it starts or stops taking part, start before its first update, update every frame
/// while it takes part, onGuiEvent for each pointer press or release, onDestroy at the end.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    /// The object this component is attached to.
    SceneObject& sceneObject() const { return *m_owner; }
    /// Whether the component has been added to an object yet.
    bool attached() const { return m_owner != nullptr; }

    /// The program that runs the scene this component lives in, or nullptr while its object
    /// is not in a scene (not yet added, or detached). The one way a component reaches the
    /// clocks, the settings, the screen and the stages.
    Host* host() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Enabled, attached to an object that is active in a scene.
    bool isActiveAndEnabled() const { return m_live; }

    /// Starts a frame task hosted by this component: it runs at once up to its first wait,
    /// then once per frame; it ends with the component, when the object is deactivated, or
    /// with stopAllTasks(). Starting on an inactive component logs an error and drops the task.
    TaskHandle startTask(FrameTask task);
    /// Ends every task this component hosts; none of them runs again.
    void stopAllTasks();

    /// Removes this component from its object at the end of the frame.
    void destroy();

    /// A copy for a cloned object, or nullptr for components that cannot be cloned.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }
    /// After a clone: point references into the cloned tree at the copies.
    virtual void remapReferences(const CloneMap& /*map*/) {}

    /// The component's class name, for messages.
    std::string typeName() const;

protected:
    /// Notes that something this component shows has changed (see Host::sceneChanges): every
    /// setter of a field that decides what is drawn calls it.
    void noteChange() const;
    /// Sets a field that decides what is drawn, noting the change when it is one.
    template <class Field, class Value>
    void changeShown(Field& field, Value&& value) {
        if (!(field == value)) {
            field = std::forward<Value>(value);
            noteChange();
        }
    }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onGuiEvent(const GuiEvent& /*event*/) {}
    virtual void onDestroy() {}

private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;
    bool m_destroyed = false;
    bool m_pendingDestroy = false;
};

/// Gives a component a clone() that copies it with its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
