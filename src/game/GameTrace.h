#pragma once

#include <array>
#include <functional>
#include <string>

/// The game's trace for black-box runs (--trace): one line per recognised swipe with the board
/// after it, and one per task, talk, banner and game-over event. Off unless switched on.
class GameTrace {
public:
    using Board = std::array<std::array<int, 4>, 4>;

    /// Switches the trace on, writing each line to `sink` (standard error when empty).
    static void enable(std::function<void(const std::string&)> sink = {});
    static bool enabled();

    /// "swipe left | 2 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 4 | score 0"
    static void swipe(const char* direction, const Board& board, int score);
    /// One event line, for example "task 2 3/5" or "banner shown".
    static void event(const std::string& text);

private:
    /// The switch and the sink, as the current game state holds them.
    struct State {
        bool enabled = false;
        std::function<void(const std::string&)> sink;
    };
    static State& state();
    static void write(const std::string& line);
};
