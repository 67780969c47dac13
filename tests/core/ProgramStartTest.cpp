// The program starts the game the start-up way and reports its milestones with --timings.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

struct Output {
    std::string text;
    int status = -1;
};

/// Runs the built program headless on a fresh data folder; its standard error only.
Output runProgram(const std::string& arguments, const testing_support::TempFolder& data) {
    testing_support::ProgramRun::Options options;
    options.environment = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    options.streams = testing_support::ProgramRun::Streams::ErrorsOnly;
    const testing_support::ProgramRun run = testing_support::ProgramRun::run(
        "--headless --data-dir " + data.path().string() + " " + arguments, options);
    return Output{run.output, run.exitCode};
}

TEST(ProgramStartTest, TimingsReportEachMilestoneOnceInOrder) {
    testing_support::TempFolder data;
    const Output output = runProgram("--timings --seconds 3", data);
    ASSERT_EQ(output.status, 0) << output.text;
    const std::regex line(
        R"(^(first frame|first content frame|tables loaded|pages registered|title shown) (\d+) ms$)");
    std::vector<std::string> milestones;
    std::vector<long> times;
    size_t start = 0;
    while (start < output.text.size()) {
        const size_t end = output.text.find('\n', start);
        const std::string text = output.text.substr(start, end - start);
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            milestones.push_back(match[1]);
            times.push_back(std::stol(match[2]));
        }
        start = end == std::string::npos ? output.text.size() : end + 1;
    }
    // The first frame with anything on it comes between the first frame and the title, at a
    // place that depends on how soon the backdrop is drawn.
    const auto content = std::find(milestones.begin(), milestones.end(), "first content frame");
    ASSERT_NE(content, milestones.end()) << output.text;
    EXPECT_NE(content, milestones.begin()) << output.text;
    EXPECT_EQ(std::count(milestones.begin(), milestones.end(), "first content frame"), 1)
        << output.text;
    milestones.erase(content);
    EXPECT_EQ(milestones, (std::vector<std::string>{"first frame", "tables loaded",
                                                    "pages registered", "title shown"}))
        << output.text;
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << output.text;
}

TEST(ProgramStartTest, WithoutTheOptionNoMilestoneIsWritten) {
    testing_support::TempFolder data;
    const Output output = runProgram("--seconds 2", data);
    ASSERT_EQ(output.status, 0) << output.text;
    EXPECT_EQ(output.text.find(" ms\n"), std::string::npos) << output.text;
}

}  // namespace
