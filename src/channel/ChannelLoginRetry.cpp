/*
 * Turns the count of failures in a row into a wait: 1, 2, then 4 seconds, and nothing from the
 * fourth failure on.
 */
#include "channel/ChannelLoginRetry.h"

std::optional<float> ChannelLoginRetry::nextDelay() {
    ++m_failures;
    if (m_failures > kRetries) {
        return std::nullopt;
    }
    float delay = kFirstDelay;
    for (int i = 1; i < m_failures; ++i) {
        delay *= 2;
    }
    return delay;
}
