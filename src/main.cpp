// The vornex program: reads the command line, starts the App and runs the game.

#include <CLI/CLI.hpp>

#include <unistd.h>
#include <algorithm>
#include <chrono>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "account/AccountRequestStage.h"
#include "account/AnswersVerb.h"
#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "channel/ChannelScriptVerb.h"
#include "core/ConstValue.h"
#include "core/GameState.h"
#include "engine/app/App.h"
#include "engine/app/Window.h"
#include "engine/base/NumberText.h"
#include "engine/base/PrintableText.h"
#include "engine/input/InputScript.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/GameTrace.h"
#include "settings/SmsCodeVerb.h"
#include "startup/FrameCpuReport.h"
#include "startup/GameStartup.h"
#include "startup/Launch.h"
#include "startup/StartupTimings.h"
#include "ui/FPSLabel.h"

namespace {

/// Limits of the numbers on the command line: beyond them a run would never end or would ask
/// for more memory than any screen needs.
constexpr uint64_t kMaxFrames = 1'000'000'000;
constexpr double kMaxSeconds = 365.0 * 24 * 3600;
constexpr uint64_t kMaxSeed = INT64_MAX;
constexpr int kMaxScreenSide = 8192;
/// A headless script run without a length lasts until its quit step, or its last step and this
/// grace for what that step sets off, in game seconds; and never longer than the bound.
constexpr double kScriptGraceSeconds = 1;
constexpr double kMaxScriptSeconds = 600;

/// The command line as it was given; the numbers stay texts until the options' own checks
/// have read them, so that no other reading of a number (hexadecimal, octal, a blank) applies.
struct CommandLine {
    bool headless = false;
    std::string frames;
    std::string seconds;
    std::optional<std::string> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> assetsDir;
    std::string size;
    bool fullScreen = false;
    std::optional<std::string> screenshot;
    std::optional<std::string> script;
    bool trace = false;
    bool timings = false;
    bool frameCpu = false;
    bool fps = false;
};

/// Writes one line to stderr; whatever `text` holds (names from files, bytes of a binary
/// script) cannot break the line or reach the terminal as control bytes.
void complain(const std::string& text) {
    std::fprintf(stderr, "vornex: %s\n", engine::PrintableText::oneLine(text).c_str());
}

/// A whole number within [lowest, highest], written as every number of the command line and
/// of a script is (engine::NumberText).
std::optional<uint64_t> wholeNumber(const std::string& text, uint64_t lowest, uint64_t highest) {
    const std::optional<uint64_t> value = engine::NumberText::whole(text);
    if (!value || *value < lowest || *value > highest) {
        return std::nullopt;
    }
    return value;
}

/// Parses "WxH" into numbers from 1 to kMaxScreenSide.
bool parseSize(const std::string& text, int& width, int& height) {
    const size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    const auto side = [](const std::string& part) { return wholeNumber(part, 1, kMaxScreenSide); };
    const std::optional<uint64_t> across = side(text.substr(0, cross));
    const std::optional<uint64_t> down = side(text.substr(cross + 1));
    if (!across || !down) {
        return false;
    }
    width = static_cast<int>(*across);
    height = static_cast<int>(*down);
    return true;
}

/// Seconds above 0 and up to kMaxSeconds: a run must end, and it must last.
std::optional<double> runLength(const std::string& text) {
    const std::optional<double> seconds = engine::NumberText::decimal(text);
    if (!seconds || *seconds <= 0 || *seconds > kMaxSeconds) {
        return std::nullopt;
    }
    return seconds;
}

/// A range check for a number option. A refusal keeps the option's own one-line message in
/// `refusal` (main prints it and fails with 2), instead of the parser's wording.
CLI::Validator numberCheck(std::optional<std::string>& refusal, std::string wants,
                           std::function<bool(const std::string&)> accepts) {
    return CLI::Validator(
        [&refusal, wants = std::move(wants), accepts = std::move(accepts)](std::string& text) {
            if (accepts(text)) {
                return std::string();
            }
            refusal = wants + ", not " + text;
            return *refusal;
        },
        "");
}

/// The game seconds a headless script run lasts when no length is given. A quit step ends the
/// run by itself; the grace after it only bounds a quit that is ignored.
double scriptRunSeconds(const engine::InputScript& script) {
    double last = 0;
    for (const engine::InputScript::Step& step : script.steps()) {
        last = std::max(last, step.time);
        if (step.action == engine::InputScript::Action::Quit) {
            break;
        }
    }
    return std::min(last + kScriptGraceSeconds, kMaxScriptSeconds);
}

/// Turns a folder option into an absolute path; an empty or unusable one is an error.
std::optional<std::filesystem::path> folderOption(const std::string& option,
                                                  const std::string& text) {
    if (text.empty()) {
        complain(option + " wants a folder, not an empty text");
        return std::nullopt;
    }
    std::error_code failure;
    std::filesystem::path folder = std::filesystem::absolute(text, failure);
    if (failure) {
        complain(option + " " + text + ": " + failure.message());
        return std::nullopt;
    }
    return folder;
}

/// The data folder, made if need be, must take files: a run that cannot keep its settings
/// there would go on in memory and lose them at the end without a word.
bool usableDataFolder(const std::filesystem::path& folder) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure || !std::filesystem::is_directory(folder, failure)) {
        complain("--data-dir " + folder.string() + ": cannot make a folder there" +
                 (failure ? ": " + failure.message() : std::string(": it is not a folder")));
        return false;
    }
    std::string probe = (folder / ".write-test-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        complain("--data-dir " + folder.string() +
                 ": cannot write there: " + std::generic_category().message(errno));
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// ---- account service options --------------------------------------------------------------

struct AccountOptions {
    std::optional<std::string> apiHost;
    std::optional<std::string> caFile;
    std::optional<std::string> apiTimeout;
};

/// The longest connect time-out --api-timeout takes: ten minutes is already a broken network.
constexpr double kMaxApiTimeoutSeconds = 600;

/// The options that point the account client at a service: its base URL and, for a private
/// service, an extra certificate authority to trust.
void addAccountOptions(CLI::App& cli, AccountOptions& options) {
    cli.add_option("--api-host", options.apiHost,
                   std::string("Base URL of the account service, https only (default ") +
                       kova::sdk::SDKManager::kDefaultApiHost + ")")
        ->type_name("URL");
    cli.add_option("--ca-file", options.caFile,
                   "Also trust the certificate authority in this PEM file (a private service)")
        ->type_name("FILE");
    cli.add_option("--api-timeout", options.apiTimeout,
                   "Longest wait for the account service's connection, TLS included, in seconds "
                   "(default 5); a whole exchange may take three times as long")
        ->type_name("S");
}

/// Applies the account options; false after writing one line on stderr.
bool applyAccountOptions(const AccountOptions& options) {
    if (options.apiHost) {
        const engine::Status host = kova::sdk::SDKManager::UseApiHost(*options.apiHost);
        if (!host.ok()) {
            complain("--api-host: " + host.error());
            return false;
        }
    }
    if (options.apiTimeout) {
        const std::optional<double> seconds = engine::NumberText::decimal(*options.apiTimeout);
        if (!seconds || *seconds <= 0 || *seconds > kMaxApiTimeoutSeconds) {
            complain("--api-timeout wants a number of seconds above 0 and up to " +
                     std::to_string(static_cast<int>(kMaxApiTimeoutSeconds)) +
                     ", in plain digits such as 5 or 2.5, not " + *options.apiTimeout);
            return false;
        }
        const auto connect = std::chrono::milliseconds(static_cast<int64_t>(*seconds * 1000));
        kova::sdk::HttpUtil::Options().connectTimeout =
            std::max(connect, std::chrono::milliseconds(1));
        kova::sdk::HttpUtil::Options().totalTimeout =
            3 * kova::sdk::HttpUtil::Options().connectTimeout;
    }
    if (options.caFile) {
        const engine::Status trusted = kova::sdk::HttpUtil::AddTrustedCaFile(*options.caFile);
        if (!trusted.ok()) {
            complain("--ca-file: " + trusted.error());
            return false;
        }
    }
    return true;
}

/// Writes the last frame; the exit code of the program.
int saveScreenshot(engine::App& app, const std::string& file) {
    engine::Renderer* renderer = app.runtime().stage<engine::Renderer>();
    if (renderer == nullptr) {
        complain("nothing draws in this run, so there is no screenshot");
        return 1;
    }
    const engine::Status saved = renderer->saveScreenshot(file);
    if (!saved.ok()) {
        complain(saved.error());
        return 1;
    }
    return 0;
}

/// Where the game's Resources/ and StreamingAssets/ are when no --assets is given: beside the
/// program (the build tree) or in ../share/<folder> (an installed copy); nothing when neither
/// holds them.
std::optional<std::filesystem::path> findAssets(const std::string& folderName) {
    const std::filesystem::path programFolder = engine::PlatformFolders::executableFolder();
    std::error_code ignored;
    for (const std::filesystem::path& candidate :
         {programFolder, programFolder.parent_path() / "share" / folderName}) {
        if (std::filesystem::is_directory(candidate / "Resources", ignored)) {
            return candidate;
        }
    }
    return std::nullopt;
}

/// A write past a file size limit (ulimit -f) then fails with EFBIG, as one to a full disk
/// does, and every writer reports it; by default the signal sent at the limit ends the program.
void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

/// The first scene: the start-up object with Launch, which brings the game up.
void buildFirstScene(engine::Scene& scene) {
    scene.createObject("Launch").addComponent<Launch>();
}

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    CLI::App cli{"Vornex: slide the tiles, merge equal numbers, reach 4096."};
    cli.set_version_flag("--version", std::string("vornex ") + VORNEX_VERSION);
    // One line for every mistake on the command line.
    cli.failure_message([](const CLI::App*, const CLI::Error& error) {
        return "vornex: " + engine::PrintableText::oneLine(error.what()) + " (see --help)\n";
    });
    CommandLine options;
    cli.add_flag("--headless", options.headless, "Run without a window, on a manual clock");
    std::optional<std::string> refusal;
    cli.add_option("--frames", options.frames, "Stop after N frames")
        ->type_name("N")
        ->check(numberCheck(
            refusal, "--frames wants a whole number from 1 to " + std::to_string(kMaxFrames),
            [](const std::string& text) { return wholeNumber(text, 1, kMaxFrames).has_value(); }));
    cli.add_option("--seconds", options.seconds, "Stop after S seconds")
        ->type_name("S")
        ->check(numberCheck(refusal,
                            "--seconds wants a number of seconds above 0 and up to " +
                                std::to_string(static_cast<uint64_t>(kMaxSeconds)) +
                                ", in plain digits such as 2 or 0.5",
                            [](const std::string& text) { return runLength(text).has_value(); }));
    cli.add_option("--seed", options.seed, "Fix the random source")
        ->type_name("N")
        ->check(numberCheck(
            refusal, "--seed wants a whole number from 0 to " + std::to_string(kMaxSeed),
            [](const std::string& text) { return wholeNumber(text, 0, kMaxSeed).has_value(); }));
    cli.add_option("--data-dir", options.dataDir, "Folder for settings, caches and keys")
        ->type_name("DIR");
    cli.add_option("--assets", options.assetsDir, "Folder holding Resources/ and StreamingAssets/")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--size", options.size, "Screen size the game sees, as WxH")->type_name("WxH");
    cli.add_flag("--fullscreen", options.fullScreen, "Full screen on the desktop");
    cli.add_option("--screenshot", options.screenshot, "Write the last frame as a PNG file")
        ->type_name("FILE");
    cli.add_option("--script", options.script, "Timed input: key presses, swipes, clicks")
        ->check(CLI::ExistingFile);
    cli.add_flag("--trace", options.trace,
                 "Write each swipe with the board after it, and each task, talk, banner and "
                 "game-over event, to standard error");
    cli.add_flag(
        "--timings", options.timings,
        "Write the start-up milestones (first frame, first content frame, tables "
        "loaded, pages registered, title shown) to standard error in milliseconds since the start");
    cli.add_flag("--frame-cpu", options.frameCpu,
                 "Write the main thread's CPU time of each drawn frame to standard error");
    cli.add_flag("--fps", options.fps, "Show the frame rate in the top left corner");
    // The game's shared state, before any option writes to it; the app carries it from its
    // start to its end.
    auto state = std::make_unique<GameState>();
    AccountOptions accountOptions;
    addAccountOptions(cli, accountOptions);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (refusal) {
            complain(*refusal);
            return 2;
        }
        return cli.exit(error);
    }
    if (!applyAccountOptions(accountOptions)) {
        return 2;
    }

    if (!options.headless && !engine::Window::displayNamed()) {
        complain(
            "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "run with --headless, or name a video driver in SDL_VIDEODRIVER");
        return 1;
    }

    engine::AppOptions appOptions;
    appOptions.title = ConstValue::AppName();
    appOptions.folderName = ConstValue::AppName();
    std::transform(appOptions.folderName.begin(), appOptions.folderName.end(),
                   appOptions.folderName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    appOptions.headless = options.headless;
    appOptions.fullScreen = options.fullScreen;
    if (options.seed) {
        appOptions.seed = wholeNumber(*options.seed, 0, kMaxSeed);
    }
    if (options.dataDir) {
        appOptions.dataDir = folderOption("--data-dir", *options.dataDir);
        if (!appOptions.dataDir || !usableDataFolder(*appOptions.dataDir)) {
            return 2;
        }
    }
    if (options.assetsDir) {
        appOptions.assetsDir = folderOption("--assets", *options.assetsDir);
        if (!appOptions.assetsDir) {
            return 2;
        }
    } else {
        appOptions.assetsDir = findAssets(appOptions.folderName);
        if (!appOptions.assetsDir) {
            complain("the game's assets are neither beside the program nor in ../share/" +
                     appOptions.folderName + "; give their folder with --assets DIR");
            return 1;
        }
    }
    appOptions.iconFile = *appOptions.assetsDir / "Resources" / "Icon" / "vornex.png";
    if (!options.size.empty() && !parseSize(options.size, appOptions.width, appOptions.height)) {
        complain("--size wants WIDTHxHEIGHT with sides from 1 to " +
                 std::to_string(kMaxScreenSide) + ", for example 1280x720, not " + options.size);
        return 2;
    }

    if (options.screenshot) {
        if (const engine::Status target = engine::Renderer::screenshotTarget(*options.screenshot);
            !target.ok()) {
            complain("--screenshot " + *options.screenshot + ": " + target.error() +
                     "; a screenshot goes to a regular file or a new one in a folder that exists");
            return 2;
        }
    }

    std::optional<engine::InputScript> script;
    std::optional<double> scriptSeconds;
    if (options.script) {
        auto loaded = engine::InputScript::load(
            *options.script, {ChannelScriptVerb::make(), SmsCodeVerb::make(), AnswersVerb::make()});
        if (!loaded.ok()) {
            complain(loaded.error());
            return 2;
        }
        script.emplace(std::move(loaded.value()));
        scriptSeconds = scriptRunSeconds(*script);
    }

    engine::App app(appOptions);
    GameStartup::carryState(app, std::move(state));
    // The account requests' answers arrive at the start of a frame, on the main thread.
    app.runtime().addStage(std::make_unique<kova::sdk::AccountRequestStage>());
    if (script) {
        app.runtime().addStage(std::make_unique<engine::InputScript>(std::move(*script)));
    }
    if (!app.runtime().headless() && app.window() == nullptr) {
        complain("no window could be opened; try --headless");
        return 1;
    }
    if (options.timings) {
        StartupTimings::enable();
    }
    // After the renderer, so that it sees each frame once it has been drawn.
    app.runtime().addStage(std::make_unique<StartupTimings>());
    if (options.frameCpu) {
        app.runtime().addStage(std::make_unique<FrameCpuReport>());
    }
    if (options.trace) {
        GameTrace::enable();
    }
    app.loadScene("Main", buildFirstScene);
    if (options.fps) {
        engine::SceneObject& meter = app.runtime().scene().createObject("FPS");
        meter.keepAcrossScenes();
        FPSLabel::create(meter);
    }
    uint64_t frames = options.frames.empty() ? 0 : *wholeNumber(options.frames, 1, kMaxFrames);
    double seconds = options.seconds.empty() ? 0 : *runLength(options.seconds);
    if (options.headless && frames == 0 && seconds == 0) {
        // Without a length, a plain headless run draws one frame and a script run plays out.
        if (scriptSeconds) {
            seconds = *scriptSeconds;
        } else {
            frames = 1;
        }
    }
    app.run(frames, seconds);
    if (options.screenshot) {
        return saveScreenshot(app, *options.screenshot);
    }
    return 0;
}
