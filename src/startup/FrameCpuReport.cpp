#include "startup/FrameCpuReport.h"

#include <time.h>

#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "startup/StartupTimings.h"

namespace {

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
    if (drawn == m_framesDrawn) {
        return;  // the time goes on counting, into the next frame that draws
    }
    m_framesDrawn = drawn;
    std::fprintf(m_out, "frame drawn at %lld ms cpu %.3f ms\n",
                 StartupTimings::millisecondsSinceStart(),
                 static_cast<double>(cpuNs - m_lastCpuNs) / 1e6);
    std::fflush(m_out);
    // Taken after the line is written, so that writing it counts in no frame.
    m_lastCpuNs = threadCpuNs();
}
