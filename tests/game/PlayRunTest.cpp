// The program run from outside as a black box: a scripted game with --trace and a screenshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/FileBytes.h"
#include "engine/render/ImageCodec.h"
#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

using testing_support::ProgramRun;

// The search is pinned to position 0, so rfind either matches at the very start of the line or
// fails at once; text that holds the prefix further in does not count. Lines come back in output
// order, which lets two runs be compared as whole vectors.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Matches the fragment anywhere in a line, so whatever is printed before it does not matter. A
// line holding the fragment twice is returned once: size() counts lines, not occurrences.
std::vector<std::string> linesContaining(const std::string& text, const std::string& fragment) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.find(fragment) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Each line is a time in seconds followed by a command, in rising order. The press and release
// stay at the same height and move 300 pixels to the right, so together they make a fourth swipe
// between "up" and "down".
constexpr const char* kScript =
    "0 channel fail\n"
    // The refused login is asked again a second later.
    "2.0 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Tips/YES\n"
    "2.5 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Button\n"
    "3.0 swipe left\n"
    "3.5 swipe up\n"
    "4.0 press 600 500\n"
    "4.1 release 900 500\n"
    "4.5 swipe down\n";

TEST(PlayRunTest, AScriptedHeadlessGameTracesItsSwipesAndShowsTheBoard) {
    testing_support::TempFolder folder;
    const std::filesystem::path script = folder.path() / "play.txt";
    // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
    // and closed before the program is started to read it.
    std::ofstream(script) << kScript;
    const std::filesystem::path shot = folder.path() / "play.png";
    const std::string arguments = "--headless --seed 7 --trace --seconds 5 --script " +
                                  script.string() + " --data-dir " + folder.path().string();

    // The screenshot option is added for this run only; the second run below reuses the bare
    // arguments with the same seed, script and data folder.
    const ProgramRun run = ProgramRun::run(arguments + " --screenshot " + shot.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("onLoginFailed -- > "), std::string::npos) << "the failed login";
    EXPECT_NE(run.output.find("onLoginSuccess --> UID:"), std::string::npos) << "and its retry";
    const std::vector<std::string> swipes = linesStartingWith(run.output, "trace: swipe ");
    ASSERT_EQ(swipes.size(), 4u) << run.output;
    // Index 2 is the press and release pair, after "left" and "up": the drag has to be recognised
    // as a swipe by its direction alone.
    EXPECT_EQ(swipes[2].rfind("trace: swipe right |", 0), 0u) << "the scripted drag";
    for (const std::string& line : swipes) {
        // Five bars enclose four rows, one before each row and one after the last.
        EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 5) << "four rows: " << line;
    }
    EXPECT_EQ(linesStartingWith(run.output, "trace: task ").size(), 3u);

    // The screenshot shows the game in play: the board frame where the board is.
    auto bytes = engine::FileBytes::read(shot);
    ASSERT_TRUE(bytes.ok());
    auto picture = engine::ImageCodec::decodePng("play.png", bytes.value());
    ASSERT_TRUE(picture.ok());
    ASSERT_EQ(picture.value()->width(), 1280);
    const auto& pixels = picture.value()->pixels();
    // Pixels are stored row by row, four bytes each: row 360, column 92 is pixel 360 * 1280 + 92 =
    // 460892, so its red byte is at 1843568. The width check above must hold first, as 1280 is
    // used as the row length.
    const size_t frame = (360 * 1280 + 92) * 4;  // left edge of the board frame
    EXPECT_EQ((std::array<int, 3>{pixels[frame], pixels[frame + 1], pixels[frame + 2]}),
              (std::array<int, 3>{0x1B, 0x2A, 0x41}));

    // Only the trace lines are compared, in order and in full, so other output may differ between
    // the runs.
    const ProgramRun again = ProgramRun::run(arguments);
    EXPECT_EQ(linesStartingWith(again.output, "trace: "), linesStartingWith(run.output, "trace: "))
        << "the same seed plays the same game";
}

// A channel that is down gets four logins (the first and three retries), then the notice;
// once it is up again, Retry on the notice logs in and the prompt shows.
TEST(PlayRunTest, AChannelThatIsDownIsAskedFourTimesAndRetryLogsInOnceItIsUp) {
    // The timing leaves room for all the retries: waits of 1, 2 and 4 seconds put the fourth
    // refusal about 7 seconds in, well before the channel comes up at 20. The run ends at 22, half
    // a second after the last click, so moving any of these times means checking the others.
    testing_support::TempFolder folder;
    const std::filesystem::path script = folder.path() / "down.txt";
    std::ofstream(script)
        << "0 channel down\n"
           "20 channel up\n"
           "20.5 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/LoginFailed/Retry\n"
           "21.5 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Tips/YES\n";
    const ProgramRun run = ProgramRun::run("--headless --seconds 22 --script " + script.string() +
                                           " --data-dir " + folder.path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(linesContaining(run.output, "onLoginFailed -- > ").size(), 4u) << run.output;
    EXPECT_EQ(linesContaining(run.output, "failed 4 times in a row").size(), 1u) << run.output;
    EXPECT_EQ(linesContaining(run.output, "onLoginSuccess --> UID:").size(), 1u) << run.output;
    EXPECT_TRUE(linesContaining(run.output, "script: ").empty()) << "every click found its button";
}

}  // namespace
