#include "core/util/Util.h"

#include <chrono>
#include <stdexcept>

#include "core/ServiceSlots.h"
#include "engine/base/Random.h"
#include "engine/scene/Host.h"

namespace {
// The application's source is the only one: a run started with a seed replays exactly only if
// every draw comes from it, so a draw with no application behind the game is a program error.
engine::Random& randomSource() {
    engine::Host* host = ServiceSlots::host();
    if (host == nullptr) {
        throw std::logic_error(
            "Util.Random: no application carries the game state, so there is no random source");
    }
    return host->random();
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
