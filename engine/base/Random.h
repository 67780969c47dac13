#pragma once

#include <cstdint>
#include <random>

namespace engine {

/// The game's pseudo-random source. A given seed yields the same draws on every platform and
/// standard library, so a run started with --seed can be replayed exactly.
class Random {
public:
    /// Seeds from the system's entropy source.
    Random();
    /// Seeds with seed.
    explicit Random(uint64_t seed);
    /// Restarts the sequence of seed.
    void reseed(uint64_t seed);

    /// Uniform in [0, 2^31 - 1).
    int nextInt();
    /// Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int range(int minInclusive, int maxExclusive);
    /// Uniform in [minInclusive, maxInclusive]; minInclusive when maxInclusive <= minInclusive.
    float range(float minInclusive, float maxInclusive);

private:
    uint64_t below(uint64_t bound);

    std::mt19937_64 m_engine;
};

}  // namespace engine
