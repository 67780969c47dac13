#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/runtime/FrameStage.h"

/// With --frame-cpu, one line on standard error for every frame the renderer drew:
///
///     frame drawn at 4211 ms cpu 1.254 ms
///
/// the milliseconds since the program started, and the main thread's CPU time spent on that
/// frame: from the end of the previous frame's drawing to the end of this one's, so everything
/// the loop did for it (the settings written after the previous frame, any wait for events,
/// events, input, updates, tasks, tweens, drawing and presenting). A frame that drew nothing
/// writes no line; its cost is counted in the next frame that draws, so that no CPU the loop
/// spends goes unreported. It is the figure the benchmarks compare with other programs' frames,
/// read from outside; as a frame stage added after the renderer, it sees each frame once it has
/// been presented.
class FrameCpuReport : public engine::FrameStage {
public:
    /// Writes to `out` (standard error by default).
    explicit FrameCpuReport(std::FILE* out = stderr);

    void draw(engine::Runtime& runtime) override;

private:
    std::FILE* m_out;
    /// The main thread's CPU time, in nanoseconds, when the last line was written.
    int64_t m_lastCpuNs;
    uint64_t m_framesDrawn = 0;
};
