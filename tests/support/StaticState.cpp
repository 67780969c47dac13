#include "support/StaticState.h"

#include "core/util/StaticResets.h"

namespace testing_support {

void resetAllStatics() {
    StaticResets::resetAll();
}

}  // namespace testing_support
