#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/TSingleton.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

/// Keeps detached scene objects for reuse, grouped by object name, so that objects can be
/// made ahead or reused instead of being created and destroyed again and again. Pooled objects
/// wait under the inactive pool root (ServiceSlots::Pool()), which hides them; they leave first in,
/// first out, and stay where they are until the caller moves them under an active parent.
class PoolMgr : public TSingleton<PoolMgr> {
public:
    /// Pooled objects by name, oldest first. The pool root owns them; an object destroyed
    /// while pooled reads as empty here and is passed over.
    std::map<std::string, std::deque<engine::Weak<engine::SceneObject>>, std::less<>> objPool;

    /// The oldest pooled object named `name`, taken out of the pool; nullptr when none is left.
    engine::SceneObject* GetObj(const std::string& name);
    /// A pooled object named like `target`, or else a new clone of it with the same name, added
    /// to the scene as a root object (the clone is not pooled). nullptr, after an error line,
    /// only when there is no running game to put a clone in.
    engine::SceneObject* GetObj(const engine::SceneObject& target);
    /// A pooled object named after the full name of T ("engine::AudioPlayer"), or nullptr.
    template <class T>
    engine::SceneObject* GetObj() {
        return GetObj(typeKey(typeid(T)));
    }

    /// Puts `obj` under the pool root with scale one and lists it under its name. Pushing one
    /// object twice lists it twice.
    void pushToPool(engine::SceneObject& obj);
    /// The same for an object not yet in the scene; the pool root takes ownership of it.
    void pushToPool(std::unique_ptr<engine::SceneObject> obj);

    /// The full (demangled) name of a type, namespaces included.
    static std::string typeKey(const std::type_info& type);

private:
    PoolMgr() = default;
    friend class TSingleton<PoolMgr>;

    void list(engine::SceneObject& obj);
};
