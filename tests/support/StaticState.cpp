#include "support/StaticState.h"

#include "account/HttpUtil.h"
#include "engine/render/FontLocator.h"
#include "support/engine/Patience.h"

namespace testing_support {

kova::sdk::HttpOptions patientHttpOptions() {
    kova::sdk::HttpOptions options;
    options.connectTimeout = patient(options.connectTimeout);
    options.totalTimeout = patient(options.totalTimeout);
    return options;
}

void usePatientHttpTimeouts() {
    // The account client's time-outs guard against a silent server, not a slow machine: an
    // emulated TLS handshake on a busy machine takes longer than the game's own limits.
    const kova::sdk::HttpOptions patient = patientHttpOptions();
    kova::sdk::HttpOptions& options = kova::sdk::HttpUtil::Options();
    options.connectTimeout = patient.connectTimeout;
    options.totalTimeout = patient.totalTimeout;
}

std::unique_ptr<GameState> freshGameState() {
    auto state = std::make_unique<GameState>();
    usePatientHttpTimeouts();
    return state;
}

void resetEngineStatics() {
    // The font locator remembers what fontconfig answered for the whole process.
    engine::FontLocator::resetStatics();
}

}  // namespace testing_support
