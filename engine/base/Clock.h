#pragma once

#include <cstdint>

namespace engine {

/// The App's clocks. Game time is scaled and drives frame tasks, tweens and fixed steps;
/// real time is what passed on the wall clock (or the manual clock of a headless run).
struct Clock {
    static constexpr double kFixedStep = 0.02;
    /// A single frame never advances game time by more than this, so a stall does not
    /// make the game jump ahead.
    static constexpr double kMaxDelta = 1.0 / 3.0;

    double gameTime = 0;
    double realTime = 0;
    double deltaTime = 0;
    double realDeltaTime = 0;
    double timeScale = 1;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    double fixedAccumulator = 0;
};

}  // namespace engine
