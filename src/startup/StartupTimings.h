#pragma once

#include <array>
#include <chrono>
#include <cstdio>

#include "engine/runtime/FrameStage.h"

/// The start-up milestones, each reported once on standard error as "first frame N ms" and so
/// on, in milliseconds since the program started, when the program runs with --timings. As a
/// frame stage it sees each frame after it has been drawn, which is when the first frame, the
/// first frame with anything drawn on it and the title screen count as shown.
class StartupTimings : public engine::FrameStage {
public:
    enum class Milestone {
        FirstFrame,
        FirstContentFrame,
        TablesLoaded,
        PagesRegistered,
        TitleShown
    };

    /// Turns reporting on (off by default) and writes to `out` (standard error by default).
    static void enable(std::FILE* out = stderr);
    /// Records a milestone; only its first arrival is reported.
    static void reach(Milestone milestone);
    /// Whether a milestone has been reached in this run.
    static bool reached(Milestone milestone);
    /// The milestone's text, "first frame" and so on.
    static const char* name(Milestone milestone);
    /// Milliseconds since the program's statics were made, the origin of every figure here.
    static long long millisecondsSinceStart();

    void draw(engine::Runtime& runtime) override;

private:
    /// The switch, the stream and the milestones reached, as the current game state holds
    /// them.
    struct State {
        bool enabled = false;
        std::FILE* out = nullptr;
        std::array<bool, 5> reached{};
    };
    static State& state();
    static bool titleOnScreen();
};
