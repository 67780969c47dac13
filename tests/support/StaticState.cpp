#include "support/StaticState.h"

#include "core/StaticResets.h"

namespace testing_support {

void resetAllStatics() {
    StaticResets::resetAll();
}

}  // namespace testing_support
