/*
 * Turns swipes and events into text lines that share one writer, which picks the sink given to
 * enable or, without one, standard error.
 */
#include "game/GameTrace.h"

#include <cstdio>

void GameTrace::enable(std::function<void(const std::string&)> sink) {
    s_enabled = true;
    s_sink = std::move(sink);
}

void GameTrace::resetStatics() {
    s_enabled = false;
    // Emptying the sink also drops whatever its callable captured.
    s_sink = {};
}

void GameTrace::swipe(const char* direction, const Board& board, int score) {
    // Checked before the line is built, so a disabled trace costs no string work.
    if (!s_enabled) {
        return;
    }
    std::string line = std::string("swipe ") + direction;
    for (const auto& row : board) {
        line += " |";
        for (int value : row) {
            line += " " + std::to_string(value);
        }
    }
    write(line + " | score " + std::to_string(score));
}

void GameTrace::event(const std::string& text) {
    if (s_enabled) {
        write(text);
    }
}

void GameTrace::write(const std::string& line) {
    if (s_sink) {
        s_sink(line);
        return;
    }
    std::fprintf(stderr, "trace: %s\n", line.c_str());
}
