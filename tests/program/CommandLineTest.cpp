// The vornex program as a player starts it: options, exit codes and screenshots.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/FileBytes.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageCodec.h"
#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

using Outcome = testing_support::ProgramRun;

class CommandLineTest : public testing::Test {
protected:
    std::string dataDir() const { return "--data-dir " + folder.path().string(); }
    testing_support::TempFolder folder;
};

TEST_F(CommandLineTest, AHeadlessRunOfTenFramesEndsCleanly) {
    const Outcome outcome = Outcome::run("--headless --frames 10 " + dataDir());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "settings.db"));
}

/// Whether `text` is one line of printable text ending in a line break.
bool isOnePrintableLine(const std::string& text) {
    if (text.empty() || text.back() != '\n') {
        return false;
    }
    return std::none_of(text.begin(), text.end() - 1, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

TEST_F(CommandLineTest, BadOptionsEndWithOneLineAndAFailure) {
    const char* const cases[] = {
        "--no-such-option",
        "--frames -3",
        "--frames many",
        "--frames 18446744073709551616",  // 2^64
        "--frames 18446744073709551615",  // runs for ever in all but name
        "--seconds inf",
        "--seconds nan",
        "--seconds 0",
        "--seed -1",
        "--seed 99999999999999999999",
        "--seed 12345678901234567890",
        "--size 12",
        "--size 0x720",
        "--size 99999x99999",
        "--assets /no/such/folder",
        "--data-dir ''",
        "--data-dir /dev/null",
        "--data-dir /etc/passwd/vornex",  // a file as the parent
        "--data-dir /proc/1",
        "--api-host https://user:pw@accounts.example.com",
        "--api-host https://user@accounts.example.com/",
        "--script /dev/zero",
        // One number grammar for every option: plain decimal digits, nothing around them.
        "--seconds 0x2",
        "--seconds ' 2'",
        "--seconds '2 '",
        "--seconds 1e-320",
        "--seconds 1e2",
        "--seconds +2",
        "--seconds .5",
        "--frames 0x10",
        "--frames ' 5'",
        "--frames +5",
        "--seed 0x10",
        "--seed ' 7'",
        "--size ' 640x360'",
        "--size 640x360.0",
    };
    for (const char* arguments : cases) {
        const Outcome outcome = Outcome::run(std::string("--headless ") + arguments);
        EXPECT_NE(outcome.exitCode, 0) << arguments;
        EXPECT_TRUE(isOnePrintableLine(outcome.output)) << arguments << ": " << outcome.output;
        EXPECT_EQ(outcome.output.find(":pw@"), std::string::npos)
            << "a password is repeated: " << outcome.output;
    }
}

// The numbers that the grammar takes are read as decimals, whatever their leading zeros.
TEST_F(CommandLineTest, NumberOptionsTakePlainDecimals) {
    for (const char* arguments :
         {"--seconds 0.25", "--seconds 1", "--frames 010", "--seed 0", "--size 0640x0360"}) {
        const Outcome outcome =
            Outcome::run(std::string("--headless ") + arguments + " " + dataDir());
        EXPECT_EQ(outcome.exitCode, 0) << arguments << ": " << outcome.output;
    }
}

// A pipe named as the script is refused before the window opens, instead of waiting for a
// writer; a binary script's error shows its bytes escaped, never raw.
TEST_F(CommandLineTest, AScriptThatIsNotAPlainTextFileIsRefusedInOneLine) {
    const std::filesystem::path pipe = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path binary = folder.path() / "binary.script";
    FILE* file = std::fopen(binary.c_str(), "wb");
    std::fputs("0.1 key left\n\x1b]0;owned\x07\x01\xff 2 quit\n", file);
    std::fclose(file);

    const std::pair<std::filesystem::path, const char*> cases[] = {
        {pipe, "it is a pipe"}, {binary, "line 2: the time \"\\x1B]0;owned\\x07\\x01\\xFF\""}};
    for (const auto& [script, fragment] : cases) {
        const Outcome outcome =
            Outcome::run("--headless --script " + script.string() + " " + dataDir());
        EXPECT_NE(outcome.exitCode, 0) << script;
        EXPECT_TRUE(isOnePrintableLine(outcome.output)) << outcome.output;
        EXPECT_NE(outcome.output.find(fragment), std::string::npos) << outcome.output;
    }
}

TEST_F(CommandLineTest, TheScreenshotIsAPngOfTheRenderSize) {
    const std::filesystem::path file = folder.path() / "shot.png";
    const Outcome outcome =
        Outcome::run("--headless --frames 2 --screenshot " + file.string() + " " + dataDir());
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
    const Outcome outcome = Outcome::run("--headless --frames 1 --screenshot " +
                                         (blocker / "shot.png").string() + " " + dataDir());
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.output.find("shot.png"), std::string::npos) << outcome.output;

    // Before, SDL's buffered file writing lost these failures and the run ended with 0. The
    // game's own log lines come first; the program's error is the one line of its own.
    for (const char* target : {"/proc/version"}) {
        const Outcome failed = Outcome::run(std::string("--headless --frames 1 --screenshot ") +
                                            target + " " + dataDir());
        EXPECT_NE(failed.exitCode, 0) << target;
        const size_t error = failed.output.find("vornex: ");
        ASSERT_NE(error, std::string::npos) << failed.output;
        const std::string line = failed.output.substr(error);
        EXPECT_TRUE(isOnePrintableLine(line)) << line;
        EXPECT_NE(line.find(std::string("cannot write ") + target), std::string::npos) << line;
    }
}

// A screenshot goes only into a folder that exists, as a regular file or a new one, and a bad
// target is refused at the start like any bad option. Before, a pipe blocked the run for ever
// in its open for writing, a device was written to, and missing folders were made.
TEST_F(CommandLineTest, AScreenshotGoesOnlyToARegularFileInAnExistingFolder) {
    const std::filesystem::path pipe = folder.path() / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path dangling = folder.path() / "dangling.png";
    std::filesystem::create_symlink(folder.path() / "elsewhere" / "x.png", dangling);
    const std::filesystem::path missing = folder.path() / "no" / "such" / "x.png";
    const struct {
        std::filesystem::path target;
        const char* reason;
    } cases[] = {
        {pipe, "it is a pipe"},
        {"/dev/null", "it is a device"},
        {"/dev/full", "it is a device"},
        {folder.path(), "it is a folder"},
        {dangling, "it is a link to nothing"},
        {missing, "there is no folder"},
        {"", "it names no file"},
    };
    Outcome::Options limited;
    limited.secondsLimit = 120;  // a run that blocks is stopped, instead of the whole suite
    for (const auto& c : cases) {
        const Outcome outcome = Outcome::run(
            "--headless --frames 1 --screenshot '" + c.target.string() + "' " + dataDir(), limited);
        EXPECT_EQ(outcome.exitCode, 2) << c.target << ": " << outcome.output;
        EXPECT_TRUE(isOnePrintableLine(outcome.output)) << outcome.output;
        EXPECT_NE(outcome.output.find("--screenshot " + c.target.string() + ": " + c.reason),
                  std::string::npos)
            << outcome.output;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no")) << "a folder was made";
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
}

// A write that fails half-way (here at a file size limit) leaves the earlier picture as it was
// and no part of the new one.
TEST_F(CommandLineTest, AScreenshotThatCannotBeWrittenWholeLeavesTheOldFile) {
    const std::filesystem::path shot = folder.path() / "shots" / "title.png";
    std::filesystem::create_directories(shot.parent_path());
    FILE* old = std::fopen(shot.c_str(), "w");
    std::fputs("the earlier picture", old);
    std::fclose(old);
    // The title's picture takes about 50 KB; writes stop at 32 KB (64 blocks of 512 bytes),
    // with the signal that would end the program at the limit ignored.
    Outcome::Options shell;
    shell.program = "/bin/sh";
    shell.secondsLimit = 60;
    // The program's words follow the script, which runs them as they are (under the emulator
    // in a cross build).
    const std::string program =
        testing_support::ProgramRun::builtProgramCommand(std::string(VORNEX_BUILD_DIR) + "/vornex");
    const Outcome outcome = Outcome::run("-c 'trap \"\" XFSZ; ulimit -f 64; exec \"$@\"' sh " +
                                             program + " --headless --seconds 2 --screenshot \"" +
                                             shot.string() + "\" " + dataDir(),
                                         shell);
    EXPECT_NE(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot write the screenshot"), std::string::npos)
        << outcome.output;
    FILE* kept = std::fopen(shot.c_str(), "r");
    ASSERT_NE(kept, nullptr);
    std::array<char, 64> text{};
    const size_t got = std::fread(text.data(), 1, text.size(), kept);
    std::fclose(kept);
    EXPECT_EQ(std::string(text.data(), got), "the earlier picture");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shot.parent_path()), {}), 1)
        << "a temporary file was left";
}

// Under a file size limit a write past it fails like one to a full disk: the game plays on
// without its bundle cache. Before, the signal sent at the limit killed it during the start.
TEST_F(CommandLineTest, AFileSizeLimitIsAWriteFailureNotTheEnd) {
    Outcome::Options limited;
    limited.program = "prlimit";
    limited.secondsLimit = 120;
    const std::string program =
        testing_support::ProgramRun::builtProgramCommand(std::string(VORNEX_BUILD_DIR) + "/vornex");
    const Outcome outcome = Outcome::run(
        "--fsize=100000 " + program + " --headless --timings --seconds 3 " + dataDir(), limited);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("title shown"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("File too large"), std::string::npos) << outcome.output;
}

// Names from a template (a component type, a sprite name) reach the log with their control
// bytes escaped, whichever code writes the line. Before, the raw bytes of these
// two lines reached the terminal: a title change and a bell, a cleared screen.
TEST_F(CommandLineTest, ControlBytesFromATemplateReachTheLogEscaped) {
    const struct {
        nlohmann::json component;
        const char* logged;
    } cases[] = {
        {{{"type", "Evil\x1b]0;owned\x07"}}, "unknown component type \"Evil\\x1B]0;owned\\x07\""},
        {{{"type", "SpriteDisplay"}, {"sprite", "\x1b[2Jgone\x07"}},
         "no image named \"\\x1B[2Jgone\\x07\""},
    };
    for (const auto& c : cases) {
        const std::filesystem::path assets = folder.path() / "assets";
        std::filesystem::remove_all(assets);
        std::filesystem::create_directories(assets);
        for (const char* part : {"Resources", "StreamingAssets"}) {
            std::filesystem::copy(std::filesystem::path(VORNEX_BUILD_DIR) / part, assets / part,
                                  std::filesystem::copy_options::recursive);
        }
        const std::filesystem::path root = assets / "Resources/UnAssetBundle/UIRoot.json";
        nlohmann::json page = nlohmann::json::parse(std::ifstream(root));
        page["components"].push_back(c.component);
        std::ofstream(root) << page.dump();

        const Outcome outcome =
            Outcome::run("--headless --frames 3 --assets " + assets.string() + " " + dataDir());
        EXPECT_NE(outcome.output.find(c.logged), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find_first_of("\x1b\x07"), std::string::npos) << outcome.output;
    }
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
        Outcome::run("--headless --seconds 30 --script " + good.string() + " " + dataDir());
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    const Outcome refused = Outcome::run("--headless --script " + bad.string() + " " + dataDir());
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("line 2"), std::string::npos) << refused.output;
}

// Without --seconds or --frames a headless run draws one frame, but a script run plays out its
// steps: here the title, shown a few frames in, is reached only by a run that lasts.
TEST_F(CommandLineTest, AScriptRunWithoutALengthLastsPastItsLastStep) {
    const std::filesystem::path script = folder.path() / "late.script";
    FILE* file = std::fopen(script.c_str(), "w");
    std::fputs("2.0 key left\n", file);
    std::fclose(file);

    const Outcome scripted =
        Outcome::run("--headless --timings --script " + script.string() + " " + dataDir());
    EXPECT_EQ(scripted.exitCode, 0) << scripted.output;
    EXPECT_NE(scripted.output.find("title shown"), std::string::npos) << scripted.output;
    const Outcome plain = Outcome::run("--headless --timings " + dataDir());
    EXPECT_EQ(plain.output.find("title shown"), std::string::npos) << plain.output;
}

// Without a sound device the game says so in its own line; the sound library's account of
// each failed step stays out of the terminal.
TEST_F(CommandLineTest, NoSoundDeviceIsOneLineOfTheGamesOwn) {
    testing_support::ProgramRun::Options options;
    options.environment = {
        {"SDL_AUDIODRIVER", "alsa"},
        {"ALSA_CONFIG_PATH", std::string(VORNEX_FIXTURES_DIR) + "/audio/alsa-no-device.conf"}};
    const Outcome outcome = Outcome::run("--headless --frames 2 " + dataDir(), options);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("ALSA lib"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("no sound device"), std::string::npos) << outcome.output;
}

TEST_F(CommandLineTest, VersionAndHelpPrintAndExit) {
    const Outcome version = Outcome::run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find("vornex"), std::string::npos);
    // The version the build was configured with, not one written into the program's source.
    EXPECT_NE(version.output.find("vornex " VORNEX_VERSION "\n"), std::string::npos)
        << version.output;
    const Outcome help = Outcome::run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

// Logged in over ssh or on a console there is no display: a windowed start must say so at once
// instead of drawing, unseen, on SDL's offscreen driver for ever. A driver asked for by name
// (as the benchmarks and tests ask for theirs) and a headless run still start.
TEST_F(CommandLineTest, AStartWithoutADisplaySaysSoInOneLine) {
    struct Case {
        const char* environment;
        const char* arguments;
        bool starts;
    };
    const Case cases[] = {
        {"", "--frames 2", false},
        {"DISPLAY=", "--frames 2", false},
        {"", "--headless --frames 2", true},
        {"SDL_VIDEODRIVER=dummy", "--frames 2", true},
    };
    for (const Case& c : cases) {
        testing_support::ProgramRun::Options options;
        options.program = "env";
        options.secondsLimit = 60;
        const Outcome outcome = Outcome::run(
            std::string("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + c.environment + " " +
                Outcome::builtProgramCommand(std::string(VORNEX_BUILD_DIR) + "/vornex") + " " +
                c.arguments + " " + dataDir(),
            options);
        SCOPED_TRACE(std::string(c.environment) + " " + c.arguments);
        if (c.starts) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
            continue;
        }
        EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
        EXPECT_TRUE(isOnePrintableLine(outcome.output)) << outcome.output;
        EXPECT_NE(outcome.output.find("no display"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("--headless"), std::string::npos) << outcome.output;
    }
}

}  // namespace

namespace {

/// Pixels of a PNG screenshot brighter than a dark backdrop, in the rows from `top` to `bottom`.
int brightPixels(const std::filesystem::path& png, int top, int bottom) {
    auto bytes = engine::FileBytes::read(png);
    if (!bytes) {
        return -1;
    }
    auto image = engine::ImageCodec::decodePng(png.string(), bytes.value());
    if (!image) {
        return -1;
    }
    const engine::Texture& texture = *image.value();
    int bright = 0;
    for (int y = top; y < bottom && y < texture.height(); ++y) {
        for (int x = 0; x < texture.width(); ++x) {
            const uint8_t* pixel =
                &texture
                     .pixels()[(static_cast<size_t>(y) * texture.width() + static_cast<size_t>(x)) *
                               4];
            bright += pixel[0] + pixel[1] + pixel[2] > 400 ? 1 : 0;
        }
    }
    return bright;
}

}  // namespace

// Game data without its manifest on a system whose fontconfig knows no font: the start-up
// notice is drawn in an installed font, and Back quits the game at once.
TEST_F(CommandLineTest, DamagedDataEndsOnANoticeInAnInstalledFontThatBackCloses) {
    const std::filesystem::path assets = folder.path() / "assets";
    std::filesystem::create_directories(assets);
    for (const char* part : {"Resources", "StreamingAssets"}) {
        std::filesystem::copy(std::filesystem::path(VORNEX_BUILD_DIR) / part, assets / part,
                              std::filesystem::copy_options::recursive);
    }
    std::filesystem::remove(assets / "StreamingAssets/StreamingAssets");
    const std::filesystem::path fonts = folder.path() / "fonts.conf";
    FILE* file = std::fopen(fonts.c_str(), "w");
    std::fprintf(file,
                 "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n",
                 (folder.path() / "fontcache").c_str());
    std::fclose(file);
    const std::filesystem::path script = folder.path() / "back.script";
    file = std::fopen(script.c_str(), "w");
    std::fputs("1.0 key escape\n", file);
    std::fclose(file);
    const std::filesystem::path shot = folder.path() / "notice.png";

    Outcome::Options options;
    options.environment = {{"FONTCONFIG_FILE", fonts.string()}};
    const Outcome outcome =
        Outcome::run("--headless --seconds 60 --assets " + assets.string() + " --script " +
                         script.string() + " --screenshot " + shot.string() + " " + dataDir(),
                     options);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("the game cannot start: StreamingAssets/StreamingAssets"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("quitting at the player's request"), std::string::npos)
        << outcome.output;
    EXPECT_GT(brightPixels(shot, 330, 390), 500) << "the notice's line is not drawn";
}
