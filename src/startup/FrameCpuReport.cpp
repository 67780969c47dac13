#include "startup/FrameCpuReport.h"

#include <time.h>

#include <chrono>

#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"

namespace {

// Taken while the program's statics are made, as the start-up milestones count from.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

/// CPU time of the calling thread: the scheduler's own account, in nanoseconds, which a busy
/// machine does not inflate the way it does the wall clock.
int64_t threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

FrameCpuReport::FrameCpuReport(std::FILE* out) : m_out(out), m_lastCpuNs(threadCpuNs()) {}

void FrameCpuReport::draw(engine::Runtime& runtime) {
    const int64_t cpuNs = threadCpuNs();
    const auto* renderer = runtime.stage<engine::Renderer>();
    const uint64_t drawn = renderer != nullptr ? renderer->framesDrawn() : 0;
    if (drawn != m_framesDrawn) {
        m_framesDrawn = drawn;
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - kProgramStart);
        std::fprintf(m_out, "frame drawn at %lld ms cpu %.3f ms\n",
                     static_cast<long long>(since.count()),
                     static_cast<double>(cpuNs - m_lastCpuNs) / 1e6);
        std::fflush(m_out);
    }
    // Taken after the line is written, so that writing it counts in no frame.
    m_lastCpuNs = threadCpuNs();
}
