// --frame-cpu: one line for each frame the renderer drew, none for a frame it skipped, each
// with the CPU time spent since the previous line.

#include <gtest/gtest.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/runtime/FrameStage.h"
#include "startup/FrameCpuReport.h"
#include "support/TestApp.h"

namespace {

constexpr double kSpinMs = 200;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Before drawing, burns kSpinMs of the thread's CPU in a frame when told to.
class Spin : public engine::FrameStage {
public:
    bool next = false;
    void lateUpdate(engine::Runtime&) override {
        const double until = threadCpuMs() + kSpinMs;
        while (next && threadCpuMs() < until) {
        }
        next = false;
    }
};

TEST(FrameCpuReportTest, WritesEachDrawnFramesCpuTimeWithThatOfTheSkippedOnesBefore) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    {
        testing_support::TestApp test;
        auto& spin = static_cast<Spin&>(test.app().runtime().addStage(std::make_unique<Spin>()));
        test.app().runtime().addStage(std::make_unique<FrameCpuReport>(out));
        engine::Renderer& renderer = *test.app().runtime().stage<engine::Renderer>();
        test.frames(1);  // the first frame is drawn
        spin.next = true;
        test.frames(3);  // nothing changed: skipped, the first of them a costly one
        renderer.invalidate();
        test.frames(1);
        spin.next = true;
        renderer.invalidate();
        test.frames(1);
        renderer.invalidate();
        test.frames(1);
        EXPECT_EQ(renderer.framesDrawn(), 4u);
    }
    std::fclose(out);
    const std::string lines(text, size);
    std::free(text);
    const std::regex line(R"(frame drawn at \d+ ms cpu (\d+\.\d{3}) ms\n)");
    std::vector<double> cpuMs;
    for (std::sregex_iterator at(lines.begin(), lines.end(), line), end; at != end; ++at) {
        cpuMs.push_back(std::stod((*at)[1]));
    }
    ASSERT_EQ(cpuMs.size(), 4u) << lines;
    EXPECT_EQ(std::regex_replace(lines, line, ""), "") << lines;
    // A skipped frame's cost is counted in the next drawn one; a drawn frame's is its own.
    EXPECT_GE(cpuMs[1], kSpinMs) << lines;
    EXPECT_GE(cpuMs[2], kSpinMs) << lines;
    EXPECT_LT(cpuMs[3], kSpinMs) << lines;
}

}  // namespace
