#include "support/StaticState.h"

#include "core/StaticResets.h"
#include "engine/render/FontLocator.h"

namespace testing_support {

void resetAllStatics() {
    StaticResets::resetAll();
    // The engine's own statics: the engine knows nothing of the game's list of resets.
    engine::FontLocator::resetStatics();
}

}  // namespace testing_support
