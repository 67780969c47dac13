// The installed game: `cmake --install` into a fresh prefix, then the installed program runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

/// The width and height a PNG's header gives, or 0 x 0 when it is not a PNG.
std::pair<int, int> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return {0, 0};
    }
    const auto number = [&](size_t at) {
        int value = 0;
        for (size_t i = at; i < at + 4; ++i) {
            value = value * 256 + static_cast<unsigned char>(bytes[i]);
        }
        return value;
    };
    return {number(16), number(20)};
}

TEST_F(InstallTest, EverythingLandsWhereADesktopLooksForIt) {
    for (const char* file :
         {"bin/vornex", "share/applications/vornex.desktop", "share/man/man6/vornex.6",
          "share/icons/hicolor/scalable/apps/vornex.svg", "share/vornex/Resources/UnAssetBundle",
          "share/vornex/StreamingAssets/StreamingAssets", "share/vornex/StreamingAssets/gameui"}) {
        EXPECT_TRUE(fs::exists(root() / file)) << file;
    }
    const std::string desktop = readFile(root() / "share/applications/vornex.desktop");
    for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nExec=vornex\n",
                             "\nIcon=vornex\n", "\nName=Vornex\n"}) {
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    }
}

// Each icon size in the theme folder of its own size (a desktop scales a mislabelled one, or
// skips it), and the window shows the same picture as the menu.
TEST_F(InstallTest, TheIconsHaveTheSizesOfTheirFoldersAndTheWindowShowsTheSamePicture) {
    for (const int side : {48, 64, 128, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::string icon =
            readFile(root() / "share/icons/hicolor" / size / "apps/vornex.png");
        EXPECT_EQ(pngSize(icon), std::make_pair(side, side)) << size;
    }
    const std::string windowIcon = readFile(root() / "share/vornex/Resources/Icon/vornex.png");
    EXPECT_NE(pngSize(windowIcon).first, 0);
    EXPECT_EQ(windowIcon, readFile(root() / "share/icons/hicolor/64x64/apps/vornex.png"));
}

// The manual page is made from the program's --help: every option the program lists has its
// entry, and the sections a player looks for are there.
TEST_F(InstallTest, TheManualListsEveryOptionTheProgramHas) {
    const fs::path log = root() / "help.log";
    ASSERT_EQ(
        run(testing_support::ProgramRun::builtProgramCommand((root() / "bin/vornex").string()) +
                " --help",
            log),
        0);
    std::istringstream help(readFile(log));
    const std::string manual = readFile(root() / "share/man/man6/vornex.6");
    std::vector<std::string> options;
    const std::regex optionName("--[a-z0-9][a-z0-9-]*");
    for (std::string line; std::getline(help, line);) {
        if (line.rfind("  -", 0) != 0) {
            continue;
        }
        for (std::sregex_iterator name(line.begin(), line.end(), optionName), end; name != end;
             ++name) {
            if (static_cast<size_t>(name->position()) > line.find("  ", 2)) {
                break;  // the description's own words
            }
            options.push_back(name->str());
        }
    }
    EXPECT_GE(options.size(), 15u) << readFile(log);
    // The headings of the option entries: the line after each .TP, with troff's hyphens.
    std::string headings;
    const std::string tagged = "\n.TP\n";
    for (size_t at = manual.find(tagged); at != std::string::npos;
         at = manual.find(tagged, at + 1)) {
        const size_t start = at + tagged.size();
        headings += manual.substr(start, manual.find('\n', start) - start) + "\n";
    }
    for (const std::string& option : options) {
        const std::regex entry(std::regex_replace(option, std::regex("-"), R"(\\-)") + R"([ "\n])");
        EXPECT_TRUE(std::regex_search(headings, entry)) << option << "\n" << headings;
    }
    for (const char* section : {"\n.SH OPTIONS\n", "\n.SH FILES\n", "\n.SH ENVIRONMENT\n",
                                "\n.SH \"EXIT STATUS\"\n", "\n.SH BUGS\n"}) {
        EXPECT_NE(manual.find(section), std::string::npos) << section;
    }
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
