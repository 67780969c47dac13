#include "support/StaticState.h"

#include "account/HttpUtil.h"
#include "core/StaticResets.h"
#include "engine/render/FontLocator.h"
#include "support/engine/Patience.h"

namespace testing_support {

kova::sdk::HttpOptions patientHttpOptions() {
    kova::sdk::HttpOptions options;
    options.connectTimeout = patient(options.connectTimeout);
    options.totalTimeout = patient(options.totalTimeout);
    return options;
}

void resetAllStatics() {
    StaticResets::resetAll();
    // The engine's own statics: the engine knows nothing of the game's list of resets.
    engine::FontLocator::resetStatics();
    // The account client's time-outs guard against a silent server, not a slow machine: an
    // emulated TLS handshake on a busy machine takes longer than the game's own limits.
    kova::sdk::HttpUtil::Options = patientHttpOptions();
}

}  // namespace testing_support
