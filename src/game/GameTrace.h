#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/StaticResets.h"

/// The game's trace for black-box runs (--trace): one line per recognised swipe with the board
/// after it, and one per task, talk, banner and game-over event. Off unless switched on.
class GameTrace {
public:
    using Board = std::array<std::array<int, 4>, 4>;

    /// Switches the trace on, writing each line to `sink` (standard error when empty).
    static void enable(std::function<void(const std::string&)> sink = {});
    static bool enabled() { return s_enabled; }

    /// "swipe left | 2 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 4 | score 0"
    static void swipe(const char* direction, const Board& board, int score);
    /// One event line, for example "task 2 3/5" or "banner shown".
    static void event(const std::string& text);

    /// Switches the trace off, for a fresh run.
    static void resetStatics();
    /// Registers the reset above wherever this header is linked.
    static inline const bool s_resetRegistered = StaticResets::add(&resetStatics);

private:
    static void write(const std::string& line);

    static inline bool s_enabled = false;
    static inline std::function<void(const std::string&)> s_sink;
};
