/*
 * Hands out pooled scene objects by name and takes them back under the pool root. The root owns
 * the objects while the queues hold weak handles, so taking one out changes only the queue and not
 * its parent or owner.
 */
#include "resources/PoolMgr.h"

#include <cxxabi.h>

#include <cstdlib>

#include "core/ServiceSlots.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/scene/Scene.h"

engine::SceneObject* PoolMgr::GetObj(const std::string& name) {
    auto found = objPool.find(name);
    if (found == objPool.end()) {
        return nullptr;
    }
    std::deque<engine::Weak<engine::SceneObject>>& waiting = found->second;
    // Handles of destroyed objects are discarded on the way: with a dead entry followed by a live
    // one, both are popped and the second is returned.
    while (!waiting.empty()) {
        engine::SceneObject* object = waiting.front().get();
        waiting.pop_front();
        if (object != nullptr) {
            return object;
        }
    }
    return nullptr;
}

engine::SceneObject* PoolMgr::GetObj(const engine::SceneObject& target) {
    if (engine::SceneObject* pooled = GetObj(target.name())) {
        return pooled;
    }
    // Like any new object, the copy starts at the root of the running scene.
    engine::Scene* scene = target.scene();
    if (scene == nullptr) {
        engine::Host* host = ServiceSlots::host();
        if (host == nullptr) {
            engine::Log::error("cannot copy \"" + target.name() +
                               "\" for the pool: no game is running");
            return nullptr;
        }
        scene = &host->scene();
    }
    std::unique_ptr<engine::SceneObject> copy = target.clone();
    // The copy must carry the target's name, as that is the key it is listed under when pushed and
    // the key the next lookup uses.
    copy->setName(target.name());
    return &scene->addRoot(std::move(copy));
}

void PoolMgr::pushToPool(engine::SceneObject& obj) {
    engine::SceneObject* root = ServiceSlots::Pool().get();
    if (root == nullptr) {
        engine::Log::error("cannot pool \"" + obj.name() + "\": there is no pool root");
        return;
    }
    obj.setParent(root);
    list(obj);
}

void PoolMgr::pushToPool(std::unique_ptr<engine::SceneObject> obj) {
    engine::SceneObject* root = ServiceSlots::Pool().get();
    if (obj == nullptr) {
        return;
    }
    if (root == nullptr) {
        engine::Log::error("cannot pool \"" + obj->name() + "\": there is no pool root");
        return;
    }
    // The root takes ownership first, and the weak handle is then made from the reference addChild
    // returns.
    list(root->addChild(std::move(obj)));
}

void PoolMgr::list(engine::SceneObject& obj) {
    obj.transform().setLocalScale({1, 1, 1});
    objPool[obj.name()].emplace_back(obj);
}

std::string PoolMgr::typeKey(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, so it is freed here after being copied into
    // the string; on failure the pointer is null and free does nothing.
    std::free(demangled);
    return name;
}
