// The vornex program as a player starts it: options, exit codes and screenshots.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestApp.h"

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output;
};

/// Runs the program with `arguments` (shell words), collecting stdout and stderr.
Outcome runProgram(const std::string& arguments) {
    const std::string command =
        std::string(VORNEX_BUILD_DIR) + "/vornex " + arguments + " 2>&1 </dev/null";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        outcome.output += buffer.data();
    }
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class CommandLineTest : public testing::Test {
protected:
    std::string dataDir() const { return "--data-dir " + folder.path().string(); }
    testing_support::TempFolder folder;
};

TEST_F(CommandLineTest, AHeadlessRunOfTenFramesEndsCleanly) {
    const Outcome outcome = runProgram("--headless --frames 10 " + dataDir());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "settings.db"));
}

TEST_F(CommandLineTest, BadOptionsEndWithOneLineAndAFailure) {
    const char* const cases[] = {
        "--no-such-option", "--frames -3",  "--frames many",
        "--size 12",        "--size 0x720", "--assets /no/such/folder",
    };
    for (const char* arguments : cases) {
        const Outcome outcome = runProgram(std::string("--headless ") + arguments);
        EXPECT_NE(outcome.exitCode, 0) << arguments;
        EXPECT_FALSE(outcome.output.empty()) << arguments;
    }
}

TEST_F(CommandLineTest, TheScreenshotIsAPngOfTheRenderSize) {
    const std::filesystem::path file = folder.path() / "shot.png";
    const Outcome outcome =
        runProgram("--headless --frames 2 --screenshot " + file.string() + " " + dataDir());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    ASSERT_TRUE(std::filesystem::exists(file));
    // The PNG header holds the width and height as big-endian numbers at bytes 16 and 20.
    FILE* png = std::fopen(file.c_str(), "rb");
    ASSERT_NE(png, nullptr);
    std::array<unsigned char, 24> header{};
    ASSERT_EQ(std::fread(header.data(), 1, header.size(), png), header.size());
    std::fclose(png);
    EXPECT_EQ(header[1], 'P');
    const auto word = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(word(16), 1280);
    EXPECT_EQ(word(20), 720);
}

TEST_F(CommandLineTest, AScreenshotThatCannotBeWrittenFails) {
    const std::filesystem::path blocker = folder.path() / "file";
    std::fclose(std::fopen(blocker.c_str(), "w"));
    const Outcome outcome = runProgram("--headless --frames 1 --screenshot " +
                                       (blocker / "shot.png").string() + " " + dataDir());
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.output.find("shot.png"), std::string::npos) << outcome.output;
}

TEST_F(CommandLineTest, AScriptRunsUntilItQuitsAndABadOneStopsTheStart) {
    const std::filesystem::path good = folder.path() / "good.script";
    const std::filesystem::path bad = folder.path() / "bad.script";
    FILE* file = std::fopen(good.c_str(), "w");
    std::fputs("0.1 key left\n0.2 swipe up\n0.5 quit\n", file);
    std::fclose(file);
    file = std::fopen(bad.c_str(), "w");
    std::fputs("0.1 key left\n0.2 fly away\n", file);
    std::fclose(file);

    const Outcome ran =
        runProgram("--headless --seconds 30 --script " + good.string() + " " + dataDir());
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    const Outcome refused = runProgram("--headless --script " + bad.string() + " " + dataDir());
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("line 2"), std::string::npos) << refused.output;
}

TEST_F(CommandLineTest, VersionAndHelpPrintAndExit) {
    const Outcome version = runProgram("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find("vornex"), std::string::npos);
    const Outcome help = runProgram("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

}  // namespace
