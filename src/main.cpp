// The vornex program: reads the command line, starts the App and runs the game.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "channel/ChannelScriptVerb.h"
#include "core/ConstValue.h"
#include "core/Launch.h"
#include "core/StartupTimings.h"
#include "engine/app/App.h"
#include "engine/input/InputScript.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/GameTrace.h"
#include "settings/SmsCodeVerb.h"
#include "ui/FPSLabel.h"

namespace {

struct CommandLine {
    bool headless = false;
    uint64_t frames = 0;
    double seconds = 0;
    std::optional<uint64_t> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> assetsDir;
    std::string size;
    bool fullScreen = false;
    std::optional<std::string> screenshot;
    std::optional<std::string> script;
    bool trace = false;
    bool timings = false;
    bool fps = false;
};

/// Parses "WxH" into positive numbers.
bool parseSize(const std::string& text, int& width, int& height) {
    static const std::regex pattern(R"(^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) {
        return false;
    }
    width = std::stoi(match[1]);
    height = std::stoi(match[2]);
    return true;
}

// ---- account service options --------------------------------------------------------------

struct AccountOptions {
    std::optional<std::string> apiHost;
    std::optional<std::string> caFile;
};

/// The options that point the account client at a service: its base URL and, for a private
/// service, an extra certificate authority to trust.
void addAccountOptions(CLI::App& cli, AccountOptions& options) {
    cli.add_option("--api-host", options.apiHost,
                   std::string("Base URL of the account service, https only (default ") +
                       kova::sdk::SDKManager::kDefaultApiHost + ")");
    cli.add_option("--ca-file", options.caFile,
                   "Also trust the certificate authority in this PEM file (a private service)");
}

/// Applies the account options; false after writing one line on stderr.
bool applyAccountOptions(const AccountOptions& options) {
    if (options.apiHost) {
        const engine::Status host = kova::sdk::SDKManager::UseApiHost(*options.apiHost);
        if (!host.ok()) {
            std::fprintf(stderr, "vornex: --api-host: %s\n", host.error().c_str());
            return false;
        }
    }
    if (options.caFile) {
        const engine::Status trusted = kova::sdk::HttpUtil::AddTrustedCaFile(*options.caFile);
        if (!trusted.ok()) {
            std::fprintf(stderr, "vornex: --ca-file: %s\n", trusted.error().c_str());
            return false;
        }
    }
    return true;
}

/// Writes the last frame; the exit code of the program.
int saveScreenshot(engine::App& app, const std::string& file) {
    engine::Renderer* renderer = app.stage<engine::Renderer>();
    if (renderer == nullptr) {
        std::fprintf(stderr, "vornex: nothing draws in this run, so there is no screenshot\n");
        return 1;
    }
    const engine::Status saved = renderer->saveScreenshot(file);
    if (!saved.ok()) {
        std::fprintf(stderr, "vornex: %s\n", saved.error().c_str());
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

/// The first scene: the start-up object with Launch, which brings the game up.
void buildFirstScene(engine::Scene& scene) {
    scene.createObject("Launch").addComponent<Launch>();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Vornex: slide the tiles, merge equal numbers, reach 2048."};
    cli.set_version_flag("--version", std::string("vornex ") + "0.1.0");
    // One line for every mistake on the command line.
    cli.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("vornex: ") + error.what() + " (see --help)\n";
    });
    const CLI::Validator positive(
        [](const std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            return end != text.c_str() && *end == '\0' && value > 0
                       ? std::string()
                       : "wants a positive number, not " + text;
        },
        "POSITIVE");
    CommandLine options;
    cli.add_flag("--headless", options.headless, "Run without a window, on a manual clock");
    cli.add_option("--frames", options.frames, "Stop after N frames")->check(positive);
    cli.add_option("--seconds", options.seconds, "Stop after S seconds")->check(positive);
    cli.add_option("--seed", options.seed, "Fix the random source");
    cli.add_option("--data-dir", options.dataDir, "Folder for settings, caches and keys");
    cli.add_option("--assets", options.assetsDir, "Folder holding Resources/ and StreamingAssets/")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--size", options.size, "Screen size the game sees, as WxH");
    cli.add_flag("--fullscreen", options.fullScreen, "Full screen on the desktop");
    cli.add_option("--screenshot", options.screenshot, "Write the last frame as a PNG file");
    cli.add_option("--script", options.script, "Timed input: key presses, swipes, clicks")
        ->check(CLI::ExistingFile);
    cli.add_flag("--trace", options.trace,
                 "Write each swipe with the board after it, and each task, talk, banner and "
                 "game-over event, to standard error");
    cli.add_flag("--timings", options.timings,
                 "Write the start-up milestones (first frame, tables loaded, pages registered, "
                 "title shown) to standard error in milliseconds since the start");
    cli.add_flag("--fps", options.fps, "Show the frame rate in the top left corner");
    AccountOptions accountOptions;
    addAccountOptions(cli, accountOptions);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return cli.exit(error);
    }
    if (!applyAccountOptions(accountOptions)) {
        return 2;
    }

    engine::AppOptions appOptions;
    appOptions.title = ConstValue::AppName;
    appOptions.folderName = ConstValue::AppName;
    std::transform(appOptions.folderName.begin(), appOptions.folderName.end(),
                   appOptions.folderName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    appOptions.headless = options.headless;
    appOptions.fullScreen = options.fullScreen;
    appOptions.seed = options.seed;
    if (options.dataDir) {
        appOptions.dataDir = std::filesystem::absolute(*options.dataDir);
    }
    if (options.assetsDir) {
        appOptions.assetsDir = std::filesystem::absolute(*options.assetsDir);
    } else {
        appOptions.assetsDir = findAssets(appOptions.folderName);
        if (!appOptions.assetsDir) {
            std::fprintf(stderr,
                         "vornex: the game's assets are neither beside the program nor in "
                         "../share/%s; give their folder with --assets DIR\n",
                         appOptions.folderName.c_str());
            return 1;
        }
    }
    if (!options.size.empty() && !parseSize(options.size, appOptions.width, appOptions.height)) {
        std::fprintf(stderr, "vornex: --size wants WIDTHxHEIGHT, for example 1280x720, not %s\n",
                     options.size.c_str());
        return 2;
    }

    std::optional<engine::InputScript> script;
    if (options.script) {
        auto loaded = engine::InputScript::load(*options.script,
                                                {ChannelScriptVerb::make(), SmsCodeVerb::make()});
        if (!loaded.ok()) {
            std::fprintf(stderr, "vornex: %s\n", loaded.error().c_str());
            return 2;
        }
        script.emplace(std::move(loaded.value()));
    }

    engine::App app(appOptions);
    if (script) {
        app.addStage(std::make_unique<engine::InputScript>(std::move(*script)));
    }
    if (!app.headless() && app.window() == nullptr) {
        std::fprintf(stderr, "vornex: no window could be opened; try --headless\n");
        return 1;
    }
    if (options.timings) {
        StartupTimings::enable();
    }
    // After the renderer, so that it sees each frame once it has been drawn.
    app.addStage(std::make_unique<StartupTimings>());
    if (options.trace) {
        GameTrace::enable();
    }
    app.loadScene("Main", buildFirstScene);
    if (options.fps) {
        engine::SceneObject& meter = app.scene().createObject("FPS");
        meter.keepAcrossScenes();
        FPSLabel::create(meter);
    }
    const uint64_t frames =
        options.headless && options.frames == 0 && options.seconds == 0 ? 1 : options.frames;
    app.run(frames, options.seconds);
    if (options.screenshot) {
        return saveScreenshot(app, *options.screenshot);
    }
    return 0;
}
