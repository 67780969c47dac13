/*
 * Works out one factor from the build's setting and the environment and stretches time limits by
 * it.
 */
#include "support/engine/Patience.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#ifndef VORNEX_TEST_BUILD_PATIENCE
#define VORNEX_TEST_BUILD_PATIENCE 1
#endif

namespace testing_support {

namespace {

/// VORNEX_TEST_PATIENCE as a factor of at least 1; anything else counts as 1.
double environmentPatience() {
    const char* text = std::getenv("VORNEX_TEST_PATIENCE");
    if (text == nullptr || *text == '\0') {
        return 1.0;
    }
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    // Trailing text, as in "2x", is refused, and the negated comparison also turns away NaN.
    if (end == text || *end != '\0' || !(factor >= 1.0) || factor > 1000.0) {
        return 1.0;
    }
    return factor;
}

}  // namespace

double patience() {
    // Computed once, on the first call; a build factor of 3 and a variable of 2 give 6.
    static const double factor =
        std::max(1.0, static_cast<double>(VORNEX_TEST_BUILD_PATIENCE)) * environmentPatience();
    return factor;
}

std::chrono::milliseconds patient(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        static_cast<double>(limit.count()) * patience()));
}

}  // namespace testing_support
