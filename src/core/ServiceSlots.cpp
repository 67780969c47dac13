#include "core/ServiceSlots.h"

void ServiceSlots::resetSlots() {
    resourceLoadManager.reset();
    assetLoadManager.reset();
    musicManager.reset();
    Pool.reset();
    voiceRoot.reset();
}

engine::Host* ServiceSlots::host() {
    // Every slot lives in the one running scene; the first that is filled will do.
    for (const engine::SceneObject* object :
         {resourceLoadManager.hostObject(), Pool.get(), voiceRoot.get()}) {
        if (engine::Host* found = object != nullptr ? object->host() : nullptr) {
            return found;
        }
    }
    return nullptr;
}
