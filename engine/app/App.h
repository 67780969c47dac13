#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/app/StorageSync.h"
#include "engine/runtime/Runtime.h"

union SDL_Event;

namespace engine {

class Input;
class Renderer;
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
    /// A PNG shown as the window's icon; none leaves the system's own.
    std::optional<std::filesystem::path> iconFile;
};

/// The application: owns the window and the Runtime (scene, clocks, frame tasks, settings
/// store, random source, frame stages) and runs the frame loop on one thread over it. It is the
/// platform backend: the window's handles and its events go from here to the stages that need
/// them (input and drawing), so the runtime below knows no platform type.
///
/// Each frame: gather input and GUI events, run due fixed steps, update components in
/// creation order, resume frame tasks, advance animations, destroy what was marked, draw,
/// resume the tasks waiting for the end of the frame, and make the settings written during the
/// frame durable.
class App {
public:
    explicit App(AppOptions options = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    /// The running application, or nullptr. For the program's entry point, tests and tools;
    /// a component reaches the runtime through Component::host().
    static App* current();

    const AppOptions& options() const { return m_options; }
    /// The services the frames share, and the host of the scene's components.
    Runtime& runtime() { return m_runtime; }
    const Runtime& runtime() const { return m_runtime; }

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
    void openWindow();
    void addStandardStages();
    void pollSdlEvents();
    /// Real seconds the loop may wait for an event before the next frame is due: 0 while
    /// anything moves, is drawn or is polled; else until the first waiting task is due,
    /// within a bound.
    double idleSeconds();
    /// Waits until an event arrives or `until`; true when one arrived.
    bool waitForEvent(std::chrono::steady_clock::time_point until);
    /// Called by SDL on the thread that queues an event: wakes a waiting loop.
    static int onEventQueued(void* app, SDL_Event* event);
    void frame(double seconds);
    void runPendingSceneLoads();

    /// A run of the frame loop: its limits and how far it has come.
    struct LoopRun {
        uint64_t maxFrames = 0;
        double maxSeconds = 0;
        std::chrono::steady_clock::time_point last;
        std::chrono::steady_clock::time_point frameStart;
        uint64_t frames = 0;
        double elapsed = 0;
        double startRealTime = 0;
    };
    /// Polls events and runs one frame of the loop; false once the loop is over.
    bool loopPass(LoopRun& loop);
    /// The desktop loop's pause after a pass: until an event or the next frame is due.
    void waitBeforeNextPass(const LoopRun& loop);

    struct SceneLoad {
        std::string name;
        std::function<void(Scene&)> build;
    };

    AppOptions m_options;
    Runtime m_runtime;
    StorageSync m_storage;
    std::unique_ptr<Window> m_window;
    /// The stages that take the window's events; owned by the runtime.
    Input* m_input = nullptr;
    Renderer* m_renderer = nullptr;
    bool m_sdlStarted = false;
    /// Set while a frame runs: the scene must not be replaced under its passes.
    bool m_inFrame = false;
    /// Frames the renderer had drawn when the last frame ended; a change means it drew.
    uint64_t m_framesDrawnBefore = 0;
    std::optional<SceneLoad> m_pendingSceneLoad;
    /// The loop that run() started; a browser's passes reach it long after run() was left.
    LoopRun m_loop;
    /// Set when an event is queued; the idle loop waits on it where the video driver cannot.
    std::mutex m_eventMutex;
    std::condition_variable m_eventQueued;
    bool m_eventArrived = false;
};

}  // namespace engine
