#include "core/ServiceSlots.h"

void ServiceSlots::resetSlots() {
    resourceLoadManager.reset();
    assetLoadManager.reset();
    musicManager.reset();
    Pool.reset();
    voiceRoot.reset();
}
