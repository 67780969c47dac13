/*
 * Runs callbacks later as frame tasks on one Util component, added on first demand to the resource
 * loader's object and remembered by a weak handle.
 */
#include "core/util/Util.h"

#include "core/GameState.h"
#include "core/ServiceSlots.h"
#include "engine/log/Log.h"

// ---- delayed calls ------------------------------------------------------------------------

engine::Weak<Util>& Util::_Instance() {
    return GameState::current().part<State>()._Instance;
}

Util* Util::Instance() {
    // The handle reads as null once the host is destroyed, so the next call makes a new one.
    if (Util* existing = _Instance().get()) {
        return existing;
    }
    engine::SceneObject* loaderObject = ServiceSlots::resourceLoadManager().hostObject();
    if (loaderObject == nullptr) {
        engine::Log::error(
            "Util.Instance: the resource loader is not running, so there is no object to host "
            "delayed calls");
        return nullptr;
    }
    Util& host = loaderObject->addComponent<Util>();
    _Instance() = &host;
    return &host;
}

void Util::DelayCall(float rTime, std::function<void()> rFunc) {
    Util* host = Instance();
    if (host == nullptr) {
        engine::Log::error("Util.DelayCall: no host for delayed calls; the call is dropped");
        return;
    }
    host->startTask(OnDelayCall(rTime, std::move(rFunc)));
}

// Both parameters are taken by value, so the suspended task still owns them after DelayCall has
// returned.
engine::FrameTask Util::OnDelayCall(float time, std::function<void()> rFunc) {
    co_await engine::nextFixedStep();
    co_await engine::seconds(time);
    // Calling an empty std::function would throw, so one is skipped.
    if (rFunc) {
        rFunc();
    }
}
