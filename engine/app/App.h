#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/runtime/Runtime.h"

namespace engine {

class Scene;
class Window;

/// How the App starts.
struct AppOptions {
    /// No window: a manual clock, offscreen drawing and silent audio.
    bool headless = true;
    /// The window's title.
    std::string title = "Untitled";
    /// The name of the user's data and cache folders (below the XDG base folders).
    std::string folderName = "untitled-game";
    /// The screen size the game sees at start (window size in windowed runs).
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
};

/// The application: owns the window and runs the frame loop on one thread over the services
/// of its Runtime (scene, clocks, frame tasks, settings store, random source, frame stages).
///
/// Each frame: gather input and GUI events, run due fixed steps, update components in
/// creation order, resume frame tasks, advance animations, destroy what was marked, draw,
/// and make the settings written during the frame durable.
class App : public Runtime {
public:
    explicit App(AppOptions options = {});
    ~App() override;

    /// The running application, or nullptr. The engine's application service: static
    /// helpers reach the settings store and the random source through it.
    static App* current();

    const AppOptions& options() const { return m_options; }

    // ---- scene ----------------------------------------------------------------------------
    /// Replaces the scene: objects kept across scenes move over, the rest is destroyed, then
    /// `build` fills the new scene and sceneLoaded fires. Asked for during a frame, the change
    /// happens once the frame's updates, tasks and destruction are over, before drawing.
    void loadScene(std::string name, const std::function<void(Scene&)>& build = {});

    // ---- running --------------------------------------------------------------------------
    /// Runs one frame that advances the clocks by `seconds` (the manual clock).
    void step(double seconds);
    /// Runs frames of 1/60 s (or `frameSeconds`) until `seconds` have passed or quit().
    void runFor(double seconds, double frameSeconds = 1.0 / 60.0);
    /// The windowed loop on the wall clock, until quit() or the window closes.
    /// `maxFrames` and `maxSeconds` stop it early when positive.
    void run(uint64_t maxFrames = 0, double maxSeconds = 0);

    /// The game window in windowed runs, else nullptr.
    Window* window() const { return m_window.get(); }

private:
    void openSettings();
    void openWindow();
    /// Commits the settings written so far.
    void saveSettings();
    void addStandardStages();
    void advanceClocks(double seconds);
    void runFixedSteps();
    void pollSdlEvents();
    void frame(double seconds);
    void replaceScene(std::string name, const std::function<void(Scene&)>& build);
    void runPendingSceneLoads();

    struct SceneLoad {
        std::string name;
        std::function<void(Scene&)> build;
    };

    AppOptions m_options;
    std::unique_ptr<Window> m_window;
    bool m_sdlStarted = false;
    /// Set while a frame runs: the scene must not be replaced under its passes.
    bool m_inFrame = false;
    std::optional<SceneLoad> m_pendingSceneLoad;
};

}  // namespace engine
