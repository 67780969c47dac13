#include "core/util/Util.h"

#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"
#include "ui/UIManager.h"

// ---- delayed calls ------------------------------------------------------------------------

Util* Util::Instance() {
    if (Util* existing = _Instance.get()) {
        return existing;
    }
    ResourceLoadManager* loader = UIManager::resourceLoadManager.get();
    if (loader == nullptr) {
        engine::Log::error(
            "Util.Instance: the resource loader is not running, so there is no object to host "
            "delayed calls");
        return nullptr;
    }
    Util& host = loader->sceneObject().addComponent<Util>();
    _Instance = &host;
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

engine::FrameTask Util::OnDelayCall(float time, std::function<void()> rFunc) {
    co_await engine::nextFixedStep();
    co_await engine::seconds(time);
    if (rFunc) {
        rFunc();
    }
}
