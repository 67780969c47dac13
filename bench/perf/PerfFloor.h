#pragma once

#include <map>
#include <string>
#include <utility>

/// The performance floor (../shared/perf-floor): the least an SDL2 program needs to draw a
/// board like the game's. Its run script builds it, runs it several times and prints the
/// median of each figure as NAME=value.
class PerfFloor {
public:
    explicit PerfFloor(std::string folder) : m_folder(std::move(folder)) {}

    /// Whether the folder holds the floor's run script.
    bool present() const;

    /// The floor's medians over `runs` runs of 600 frames each in a `width` x `height` window
    /// on SDL's offscreen video driver with the software renderer, its board drawn at the
    /// window's scale (FIT=1: 1 at 720 pixels high, 3 at 2160), by figure name; empty when
    /// the script printed none. The figures of a size are measured once and kept.
    const std::map<std::string, double>& window(int runs, int width, int height);

private:
    std::string m_folder;
    std::map<std::pair<int, int>, std::map<std::string, double>> m_measured;
};
