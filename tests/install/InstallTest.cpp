// The installed game: `cmake --install` into a fresh prefix, then the installed program runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

namespace fs = std::filesystem;

// Installs the build once into a temporary prefix, then inspects the files there and starts the
// installed program through a shell. run() sends a command's output to a log and readFile() brings
// it back for the checks and failure messages; a file that cannot be opened reads as empty text.
// The tests share the one prefix, so they must leave the installed files as they are.
std::string readFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

/// Runs a shell command with its output in `log`; the exit status.
int run(const std::string& command, const fs::path& log) {
    const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
    // A command ended by a signal has no exit status and gives -1, which no check takes for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstallTest : public testing::Test {
protected:
    // Runs once for the whole suite. An ASSERT cannot stop the tests from here, so the status is
    // kept and SetUp() checks it before each one.
    static void SetUpTestSuite() {
        prefix = new testing_support::TempFolder();
        installStatus = run(
            "cmake --install \"" VORNEX_BUILD_DIR "\" --prefix \"" + prefix->path().string() + "\"",
            prefix->path() / "install.log");
    }
    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(installStatus, 0) << readFile(prefix->path() / "install.log");
    }

    static fs::path root() { return prefix->path(); }

    static inline testing_support::TempFolder* prefix = nullptr;
    static inline int installStatus = -1;
};

TEST_F(InstallTest, EverythingLandsWhereADesktopLooksForIt) {
    for (const char* file :
         {"bin/vornex", "share/applications/vornex.desktop",
          "share/icons/hicolor/128x128/apps/vornex.png", "share/vornex/Resources/UnAssetBundle",
          "share/vornex/StreamingAssets/StreamingAssets", "share/vornex/StreamingAssets/gameui"}) {
        EXPECT_TRUE(fs::exists(root() / file)) << file;
    }
    const std::string desktop = readFile(root() / "share/applications/vornex.desktop");
    // The line breaks around an entry make it match a whole line, so Exec=vornex with something
    // after it would fail. The group header has none, as no break need come before it.
    for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nExec=vornex\n",
                             "\nIcon=vornex\n", "\nName=Vornex\n"}) {
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    }
    const std::string icon = readFile(root() / "share/icons/hicolor/128x128/apps/vornex.png");
    // 24 bytes cover the PNG signature and the header up to the width and height.
    ASSERT_GE(icon.size(), 24u);
    // The first byte of a PNG is not a letter; the name follows it.
    EXPECT_EQ(icon.substr(1, 3), "PNG");
}

TEST_F(InstallTest, TheInstalledProgramFindsItsAssetsAndRuns) {
    const fs::path data = root() / "data";
    const fs::path shot = root() / "shot.png";
    const fs::path log = root() / "run.log";
    // From another working folder, so that nothing is found by accident in the build tree.
    const int status =
        run("cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                testing_support::ProgramRun::builtProgramCommand((root() / "bin/vornex").string()) +
                " --headless --timings --seconds 2 --data-dir \"" + data.string() +
                "\" --screenshot \"" + shot.string() + "\"",
            log);
    const std::string output = readFile(log);
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(fs::exists(shot)) << output;
    // The word anywhere in the log fails the test, even when the exit status is 0.
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
    // Tables, page templates and the title screen all came from the installed assets.
    EXPECT_NE(output.find("pages registered"), std::string::npos) << output;
    EXPECT_NE(output.find("title shown"), std::string::npos) << output;
}

TEST_F(InstallTest, AProgramWithoutItsAssetsSaysSo) {
    // A copy outside the prefix, with no share/ folder above it.
    testing_support::TempFolder elsewhere;
    const fs::path lonely = elsewhere.path() / "bin";
    fs::create_directories(lonely);
    fs::copy_file(root() / "bin/vornex", lonely / "vornex");
    const fs::path log = elsewhere.path() / "lonely.log";
    const int status = run(
        "SDL_VIDEODRIVER=dummy " +
            testing_support::ProgramRun::builtProgramCommand((lonely / "vornex").string()) +
            " --headless --frames 1 --data-dir \"" + (elsewhere.path() / "data").string() + "\"",
        log);
    EXPECT_NE(status, 0);
    // The message must name the option with which a player can point to the assets.
    EXPECT_NE(readFile(log).find("--assets"), std::string::npos) << readFile(log);
}

}  // namespace
