/*
 * Draws random numbers from the running host's source, or from one shared fallback when there is
 * no host, and reads the wall clock in milliseconds.
 */
#include "core/util/Util.h"

#include <chrono>

#include "engine/base/Random.h"
#include "engine/scene/Host.h"
#include "core/ServiceSlots.h"

namespace {
engine::Random& randomSource() {
    if (engine::Host* host = ServiceSlots::host()) {
        return host->random();
    }
    // Without an application there is no shared source; draws still work.
    static engine::Random fallback;
    return fallback;
}
}  // namespace

int Util::Random(int min, int max) {
    return randomSource().range(min, max);
}

float Util::Random(float min, float max) {
    return randomSource().range(min, max);
}

// The system clock can be adjusted while the program runs, so a later call may return a smaller
// value.
int64_t Util::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
