/*
 * Builds the object tree and takes its components through awake, onEnable, onDisable and
 * onDestroy. In a scene, a change of activation or parent leads to refreshComponent, which
 * compares the state a component should have with the one it has and calls the hooks for the
 * difference. Ownership travels by unique_ptr: releaseFromOwner takes an object out of its parent
 * or scene, then addChild or addRoot puts it back, or the pointer frees it. Moves, reorders and
 * removals are refused while the scene's visit counter is above zero. Cloning and teardown are
 * recursive passes of their own.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/base/Assert.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/scene/Scene.h"

namespace engine {

Host* SceneObject::host() const {
    return m_scene != nullptr ? &m_scene->host() : nullptr;
}

SceneObject::SceneObject(std::string name) : m_name(std::move(name)) {}

void Transform::changed() {
    m_owner.noteChange();
}

void Transform::copyPlacement(const Transform& other) {
    setLocalPosition(other.m_position);
    setLocalRotation(other.m_rotation);
    setLocalScale(other.m_scale);
}

void SceneObject::noteChange() const {
    if (m_scene != nullptr) {
        m_scene->host().noteSceneChange();
    }
}

SceneObject::~SceneObject() {
    // Children and components go first, while this object is still whole.
    m_children.clear();
    // onDisable and onDestroy are not called from here; teardown or removeComponent has to run
    // them beforehand.
    m_components.clear();
}

// ---- activation ---------------------------------------------------------------------------

bool SceneObject::activeInHierarchy() const {
    // An object can be active itself and still count as inactive: with the root off and its child
    // on, the loop passes the child, reaches the root and returns false.
    for (const SceneObject* node = this; node != nullptr; node = node->m_parent) {
        if (!node->m_activeSelf) {
            return false;
        }
    }
    return true;
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) {
        return;
    }
    m_activeSelf = active;
    noteChange();
    if (m_scene != nullptr) {
        // The whole subtree is refreshed, because descendants that are active themselves come
        // alive or stop together with this object.
        refreshLiveness();
    }
}

void SceneObject::refreshLiveness() {
    // Handles, not indices: a hook may add or remove components and children. Those added
    // during the pass have been brought up to date by addComponent or addChild already.
    const Weak<SceneObject> self(this);
    for (const Weak<Component>& component : componentHandles()) {
        if (!self) {
            return;
        }
        if (component) {
            refreshComponent(*component);
        }
    }
    for (const Weak<SceneObject>& child : childHandles()) {
        if (!self) {
            return;
        }
        if (child) {
            child->refreshLiveness();
        }
    }
}

void SceneObject::refreshComponent(Component& component) {
    const Weak<Component> handle(&component);
    // awake waits until the object is first active in a scene, and then runs even for a disabled
    // component. The flag is set before the call so that a nested refresh does not awaken it
    // twice, and registering first gives the component its place in the update order ahead of
    // those that its awake adds.
    if (m_scene != nullptr && activeInHierarchy() && !component.m_awoken &&
        !component.m_destroyed) {
        component.m_awoken = true;
        m_scene->registerComponent(component);
        component.awake();
        if (!handle) {
            return;
        }
    }
    // Worked out afresh, as awake may have changed the activation or the enabled flag.
    const bool inActiveTree = m_scene != nullptr && activeInHierarchy();
    const bool shouldLive = inActiveTree && component.m_enabled && !component.m_destroyed;
    // Leaving the active tree ends a component's tasks, also a disabled one's, whose tasks
    // were only paused.
    if (!inActiveTree) {
        component.stopAllTasks();
    }
    // Nothing to do if the state already fits. A move between two active parents ends here, so the
    // component sees neither onDisable nor onEnable.
    if (shouldLive == component.m_live) {
        return;
    }
    // Changed before the hook, so that a refresh started from inside it compares against the new
    // state and does not call the same hook again.
    component.m_live = shouldLive;
    noteChange();
    if (shouldLive) {
        component.onEnable();
    } else {
        component.onDisable();
    }
}

// ---- hierarchy ----------------------------------------------------------------------------

SceneObject* SceneObject::child(size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

std::vector<Weak<Component>> SceneObject::componentHandles() const {
    std::vector<Weak<Component>> handles;
    handles.reserve(m_components.size());
    for (const auto& component : m_components) {
        handles.emplace_back(component.get());
    }
    return handles;
}

std::vector<Weak<SceneObject>> SceneObject::childHandles() const {
    std::vector<Weak<SceneObject>> handles;
    handles.reserve(m_children.size());
    for (const auto& child : m_children) {
        handles.emplace_back(child.get());
    }
    return handles;
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
    ENGINE_ASSERT(child != nullptr, "addChild needs an object");
    // If the child were this object or one of its ancestors, the tree would become a ring that
    // owns itself, and upward walks such as path() would never end.
    for (const SceneObject* node = this; node != nullptr; node = node->m_parent) {
        ENGINE_ASSERT(node != child.get(), "an object cannot become its own descendant");
    }
    SceneObject& added = *child;
    added.m_parent = this;
    m_children.push_back(std::move(child));
    added.attachToScene(m_scene);
    if (m_scene != nullptr) {
        added.noteChange();
        added.refreshLiveness();
    }
    return added;
}

SceneObject& SceneObject::createChild(std::string name) {
    return addChild(std::make_unique<SceneObject>(std::move(name)));
}

void SceneObject::setParent(SceneObject* newParent) {
    if (newParent == m_parent || refusedWhileVisited("move")) {
        return;
    }
    // Checked before the release, while the object still has its place. addChild makes the same
    // check, but only after the object has left its old owner.
    for (const SceneObject* node = newParent; node != nullptr; node = node->m_parent) {
        ENGINE_ASSERT(node != this, "an object cannot become its own descendant");
    }
    Scene* scene = m_scene;
    // This pointer keeps the object alive while nothing else owns it; dropping it would delete the
    // object inside its own method.
    std::unique_ptr<SceneObject> self = releaseFromOwner();
    ENGINE_ASSERT(self != nullptr, "only objects owned by the scene tree can be moved");
    if (newParent != nullptr) {
        newParent->addChild(std::move(self));
    } else {
        ENGINE_ASSERT(scene != nullptr, "a detached object has no scene root to move to");
        scene->addRoot(std::move(self));
    }
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject& child) {
    assertNotVisited();
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [&](const auto& owned) { return owned.get() == &child; });
    if (found == m_children.end()) {
        return nullptr;
    }
    noteChange();
    std::unique_ptr<SceneObject> released = std::move(*found);
    m_children.erase(found);
    // Only the parent link is cleared. The scene pointer and the live state of the components
    // stay, which lets a move go through without ending and restarting them.
    released->m_parent = nullptr;
    return released;
}

std::unique_ptr<SceneObject> SceneObject::releaseFromOwner() {
    if (m_parent != nullptr) {
        return m_parent->detachChild(*this);
    }
    if (m_scene != nullptr) {
        return m_scene->releaseRoot(*this);
    }
    return nullptr;
}

size_t SceneObject::siblingIndex() const {
    if (m_parent != nullptr) {
        for (size_t i = 0; i < m_parent->m_children.size(); ++i) {
            if (m_parent->m_children[i].get() == this) {
                return i;
            }
        }
    } else if (m_scene != nullptr) {
        for (size_t i = 0; i < m_scene->m_roots.size(); ++i) {
            if (m_scene->m_roots[i].get() == this) {
                return i;
            }
        }
    }
    return 0;
}

void SceneObject::setSiblingIndex(size_t index) {
    if (refusedWhileVisited("reorder")) {
        return;
    }
    auto* siblings = m_parent != nullptr ? &m_parent->m_children
                                         : (m_scene != nullptr ? &m_scene->m_roots : nullptr);
    if (siblings == nullptr) {
        return;
    }
    const size_t from = siblingIndex();
    // The target counts in the list after the object is taken out. With A, B, C, D, moving A to 2
    // leaves B, C, D and then gives B, C, A, D; an index of 9 is cut to 3, the last place.
    const size_t to = std::min(index, siblings->size() - 1);
    auto moved = std::move((*siblings)[from]);
    siblings->erase(siblings->begin() + static_cast<std::ptrdiff_t>(from));
    siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    noteChange();
}

SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* node = this;
    // For "a/b" the first turn takes "a" and leaves "b", and the second takes "b" and leaves
    // nothing. There is no going back: if two children are named "a" and only the second has a
    // "b", the result is null.
    while (!path.empty() && node != nullptr) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (const auto& child : node->m_children) {
            if (child->m_name == name) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    // An empty path never leaves this object, and that gives null rather than the object itself.
    return node == this ? nullptr : const_cast<SceneObject*>(node);
}

void SceneObject::visit(const std::function<void(SceneObject&)>& visitor) {
    // Counts the visit on the scene for as long as it runs, also when a visitor throws.
    struct VisitGuard {
        Scene* scene;
        explicit VisitGuard(Scene* visited) : scene(visited) {
            if (scene != nullptr) {
                // Each level of the recursion adds one, so the count is back at zero only when the
                // outermost visit ends. A visit of a detached tree is not counted, and changes
                // there are not refused.
                ++scene->m_visitDepth;
            }
        }
        ~VisitGuard() {
            if (scene != nullptr) {
                --scene->m_visitDepth;
            }
        }
        VisitGuard(const VisitGuard&) = delete;
        VisitGuard& operator=(const VisitGuard&) = delete;
    } guard(m_scene);
    visitor(*this);
    // By index: a visitor may add children, which moves the vector.
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->visit(visitor);
    }
}

bool SceneObject::refusedWhileVisited(std::string_view change) const {
    if (m_scene == nullptr || m_scene->m_visitDepth == 0) {
        return false;
    }
    Log::error("cannot " + std::string(change) + " " + path() +
               " while a pass walks the scene tree; it stays as it is");
    return true;
}

void SceneObject::assertNotVisited() const {
    ENGINE_ASSERT(m_scene == nullptr || m_scene->m_visitDepth == 0,
                  "the scene tree changed while a visit was walking it");
}

std::string SceneObject::path() const {
    std::string result = m_name;
    for (const SceneObject* node = m_parent; node != nullptr; node = node->m_parent) {
        result = node->m_name + "/" + result;
    }
    return result;
}

// Sets pointers only and calls no hook. addChild and addRoot refresh the liveness afterwards; for
// roots kept across scenes that step is left out, so their components go on as they are.
void SceneObject::attachToScene(Scene* scene) {
    m_scene = scene;
    for (const auto& child : m_children) {
        child->attachToScene(scene);
    }
}

// ---- components ---------------------------------------------------------------------------

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
    ENGINE_ASSERT(component != nullptr && component->m_owner == nullptr,
                  "a component belongs to one object");
    Component& added = *component;
    added.m_owner = this;
    m_components.push_back(std::move(component));
    noteChange();
    // Only the new component changes state; the others are left as they are, so that one
    // added from another's awake does not enable that other before its awake has returned.
    if (m_scene != nullptr) {
        refreshComponent(added);
    }
    return added;
}

void SceneObject::removeComponent(Component& component) {
    if (refusedWhileVisited("remove " + component.typeName() + " from")) {
        return;
    }
    auto found = std::find_if(m_components.begin(), m_components.end(),
                              [&](const auto& owned) { return owned.get() == &component; });
    if (found == m_components.end()) {
        return;
    }
    noteChange();
    // Tasks stop first, then come onDisable and onDestroy, and only the erase at the end frees the
    // component. One that was never awoken gets no onDestroy.
    component.stopAllTasks();
    if (component.m_live) {
        component.m_live = false;
        component.onDisable();
    }
    if (component.m_awoken && !component.m_destroyed) {
        component.m_destroyed = true;
        component.onDestroy();
    }
    component.m_destroyed = true;
    // Look the component up again: its hooks may have added or removed others.
    found = std::find_if(m_components.begin(), m_components.end(),
                         [&](const auto& owned) { return owned.get() == &component; });
    if (found != m_components.end()) {
        m_components.erase(found);
    }
}

// ---- cloning ------------------------------------------------------------------------------

std::unique_ptr<SceneObject> SceneObject::clone() const {
    auto copy = std::make_unique<SceneObject>(m_name);
    CloneMap map;
    // Two passes are needed: a component may refer to an object that comes later in the tree, so
    // references are remapped only when the map holds the whole copy.
    cloneInto(*copy, map);
    remapClone(*copy, map);
    return copy;
}

void SceneObject::cloneInto(SceneObject& copy, CloneMap& map) const {
    // The marks for pending destruction and for keeping across scenes are not copied; the clone
    // starts with both off.
    copy.m_activeSelf = m_activeSelf;
    copy.m_layer = m_layer;
    copy.m_transform.copyPlacement(m_transform);
    map.add(*this, copy);
    for (const auto& component : m_components) {
        if (component->m_destroyed) {
            continue;
        }
        std::unique_ptr<Component> componentCopy = component->clone();
        // A component that gives no copy is logged and left out, and the rest of the tree is still
        // cloned.
        if (componentCopy == nullptr) {
            Log::error("cannot clone component " + component->typeName() + " of object " + m_name);
            continue;
        }
        // The owner is set by hand because the copy goes straight into the vector. No hook has to
        // run, as the clone is in no scene yet.
        componentCopy->m_owner = &copy;
        map.add(*component, *componentCopy);
        copy.m_components.push_back(std::move(componentCopy));
    }
    for (const auto& child : m_children) {
        auto childCopy = std::make_unique<SceneObject>(child->m_name);
        child->cloneInto(*childCopy, map);
        childCopy->m_parent = &copy;
        copy.m_children.push_back(std::move(childCopy));
    }
}

void SceneObject::remapClone(SceneObject& copy, const CloneMap& map) const {
    for (const auto& component : copy.m_components) {
        component->remapReferences(map);
    }
    for (const auto& child : copy.m_children) {
        remapClone(*child, map);
    }
}

// ---- destruction --------------------------------------------------------------------------

void SceneObject::destroy() {
    if (m_pendingDestroy) {
        return;
    }
    // Only a mark: the object stays in the tree, and its live components keep running until
    // Scene::destroyPending gets to it.
    m_pendingDestroy = true;
    if (m_scene != nullptr) {
        m_scene->markPendingDestroy();
    }
}

void SceneObject::destroyImmediate() {
    if (refusedWhileVisited("destroy")) {
        return;
    }
    // Runs while the object still has its parent and scene, so that its hooks can use path() and
    // host().
    teardown();
    // The owner's unique_ptr dies here, and this object with it.
    std::unique_ptr<SceneObject> self = releaseFromOwner();
    if (self == nullptr) {
        Log::error("destroyImmediate on " + m_name +
                   ", which is owned outside the scene tree; its owner frees it");
    }
}

void SceneObject::teardown() {
    if (m_tornDown) {
        return;
    }
    // Set before any hook runs, so that a nested call returns at once instead of going through the
    // components again.
    m_tornDown = true;
    noteChange();
    const Weak<SceneObject> self(this);
    // Walked by index, as a hook may add a component and move the vector. This object's components
    // end before those of its children, so a child's onDestroy finds the parent's already
    // destroyed.
    for (size_t i = 0; i < m_components.size() && self; ++i) {
        Component& component = *m_components[i];
        component.stopAllTasks();
        if (component.m_live) {
            component.m_live = false;
            component.onDisable();
        }
        if (self && component.m_awoken && !component.m_destroyed) {
            component.m_destroyed = true;
            component.onDestroy();
        }
        component.m_destroyed = true;
    }
    // The children get their hooks and flags here but are not freed; their memory goes when the
    // owner's pointer to this object dies.
    for (const Weak<SceneObject>& child : childHandles()) {
        if (child) {
            child->teardown();
        }
    }
}

}  // namespace engine
