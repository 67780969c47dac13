#pragma once

#include <chrono>

namespace testing_support {

/// How many times longer than on a quiet machine a wall-clock limit must be when it only
/// keeps a test from hanging: the build's own factor (code under an emulator or the
/// sanitizers runs several times slower) times VORNEX_TEST_PATIENCE from the environment,
/// for a machine that is busy with other work. Never below 1.
double patience();

/// `limit` stretched by patience().
std::chrono::milliseconds patient(std::chrono::milliseconds limit);

}  // namespace testing_support
