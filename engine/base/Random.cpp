#include "engine/base/Random.h"

#include <algorithm>

namespace engine {

namespace {

constexpr uint64_t kIntBound = (uint64_t{1} << 31) - 1;
// A float has 24 significant bits; dividing a 24-bit draw by its maximum reaches both ends.
constexpr int kFloatBits = 24;
constexpr float kFloatSteps = static_cast<float>((uint64_t{1} << kFloatBits) - 1);

uint64_t entropySeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

Random::Random() : m_engine(entropySeed()) {}

Random::Random(uint64_t seed) : m_engine(seed) {}

void Random::reseed(uint64_t seed) {
    m_engine.seed(seed);
}

// The standard distributions are not the same on every standard library, so the arithmetic is
// done here: rejection sampling keeps every value below bound equally likely.
uint64_t Random::below(uint64_t bound) {
    // The largest multiple of bound that fits in 64 bits; draws at or above it are thrown away.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % bound + 1) % bound;
    uint64_t draw;
    do {
        draw = m_engine();
    } while (draw > limit);
    return draw % bound;
}

int Random::nextInt() {
    return static_cast<int>(below(kIntBound));
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(below(span)));
}

float Random::range(float minInclusive, float maxInclusive) {
    if (!(maxInclusive > minInclusive)) {
        return minInclusive;
    }
    const float t = static_cast<float>(m_engine() >> (64 - kFloatBits)) / kFloatSteps;
    // Weighting both ends cannot overflow on the widest ranges and gives exactly the ends at
    // t = 0 and t = 1; the clamp catches rounding in between.
    const float value = (1.0f - t) * minInclusive + t * maxInclusive;
    return std::clamp(value, minInclusive, maxInclusive);
}

}  // namespace engine
