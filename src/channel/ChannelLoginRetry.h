#pragma once

#include <optional>

/// When a failed channel login is tried again: after a delay that doubles with each failure
/// in a row, a few times, and then not by itself any more; the player is asked instead. A
/// channel that keeps refusing thus costs a few log lines, not one every frame.
class ChannelLoginRetry {
public:
    /// Delay before the first retry, in seconds of game time; each later one doubles it.
    static constexpr float kFirstDelay = 1;
    /// Retries after a first failed login before the player is asked.
    static constexpr int kRetries = 3;

    /// The delay before the last retry, the longest.
    static constexpr float longestDelay() { return kFirstDelay * (1 << (kRetries - 1)); }

    /// A login has failed: the delay before the next attempt, or nothing once the retries
    /// are used up.
    std::optional<float> nextDelay();
    /// A login succeeded, or the player asked for a fresh one: the count starts over.
    void reset() { m_failures = 0; }
    /// Logins that failed in a row.
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
};
