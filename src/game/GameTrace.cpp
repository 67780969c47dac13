/*
 * Writes the game's trace lines to a sink or to standard error. The switch and the sink are read
 * from the current game state on each call, so they belong to that state and not to the process.
 * swipe() and event() test the switch before they write; write() does not test it.
 */
#include "game/GameTrace.h"

#include <cstdio>

#include "core/GameState.h"

GameTrace::State& GameTrace::state() {
    return GameState::current().part<State>();
}

void GameTrace::enable(std::function<void(const std::string&)> sink) {
    state().enabled = true;
    state().sink = std::move(sink);
}

bool GameTrace::enabled() {
    return state().enabled;
}

void GameTrace::swipe(const char* direction, const Board& board, int score) {
    if (!enabled()) {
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
    if (enabled()) {
        write(text);
    }
}

void GameTrace::write(const std::string& line) {
    // An empty std::function tests false, so the line goes to standard error.
    if (const auto& sink = state().sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "trace: %s\n", line.c_str());
}
