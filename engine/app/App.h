#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Signal.h"
#include "engine/runtime/FrameStage.h"
#include "engine/runtime/Platform.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/TaskScheduler.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GuiEvent.h"

namespace engine {

class Scene;
class SettingsStore;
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

/// The application: owns the scene, the clocks, the frame tasks, the settings store, the
/// random source and the frame stages, and runs the frame loop on one thread.
///
/// Each frame: gather input and GUI events, run due fixed steps, update components in
/// creation order, resume frame tasks, advance animations, destroy what was marked, draw,
/// and make the settings written during the frame durable.
class App {
public:
    explicit App(AppOptions options = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    /// The running application, or nullptr. The engine's application service: static
    /// helpers reach the settings store and the random source through it.
    static App* current();

    const AppOptions& options() const { return m_options; }
    bool headless() const { return m_options.headless; }

    // ---- scene ----------------------------------------------------------------------------
    Scene& scene() { return *m_scene; }
    /// Replaces the scene: objects kept across scenes move over, the rest is destroyed, then
    /// `build` fills the new scene and sceneLoaded fires. Asked for during a frame, the change
    /// happens once the frame's updates, tasks and destruction are over, before drawing.
    void loadScene(std::string name, const std::function<void(Scene&)>& build = {});
    /// Fires after each scene load with the new scene.
    Signal<Scene&>& sceneLoaded() { return m_sceneLoaded; }

    // ---- time -----------------------------------------------------------------------------
    const Clock& clock() const { return m_clock; }
    void setTimeScale(double scale) { m_clock.timeScale = scale < 0 ? 0 : scale; }
    int targetFrameRate() const { return m_targetFrameRate; }
    /// Frames per second the windowed loop aims at; 0 or less means as fast as possible.
    void setTargetFrameRate(int framesPerSecond) { m_targetFrameRate = framesPerSecond; }

    // ---- running --------------------------------------------------------------------------
    /// Runs one frame that advances the clocks by `seconds` (the manual clock).
    void step(double seconds);
    /// Runs frames of 1/60 s (or `frameSeconds`) until `seconds` have passed or quit().
    void runFor(double seconds, double frameSeconds = 1.0 / 60.0);
    /// The windowed loop on the wall clock, until quit() or the window closes.
    /// `maxFrames` and `maxSeconds` stop it early when positive.
    void run(uint64_t maxFrames = 0, double maxSeconds = 0);
    /// Asks the loop to stop after the current frame.
    void quit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    // ---- services -------------------------------------------------------------------------
    TaskScheduler& tasks() { return m_tasks; }
    SettingsStore& settings() { return *m_settings; }
    Random& random() { return m_random; }
    const PlatformFolders& folders() const { return m_folders; }
    Screen& screen() { return m_screen; }
    /// The component types that object templates can name.
    ComponentRegistry& componentTypes() { return m_componentTypes; }
    /// The game window in windowed runs, else nullptr.
    Window* window() const { return m_window.get(); }

    /// Adds a frame stage; stages run in the order they were added. A stage added during a
    /// frame takes part from the next frame on (the frame is walking the stage list).
    FrameStage& addStage(std::unique_ptr<FrameStage> stage);
    /// The first stage of type T, also one added during this frame; nullptr when none.
    template <class T>
    T* stage() const {
        for (const auto* list : {&m_stages, &m_addedStages}) {
            for (const auto& stage : *list) {
                if (auto* typed = dynamic_cast<T*>(stage.get())) {
                    return typed;
                }
            }
        }
        return nullptr;
    }
    /// Sends a pointer event to the scene's components (input stages call this).
    void dispatchGuiEvent(const GuiEvent& event);

private:
    void openSettings();
    void advanceClocks(double seconds);
    void runFixedSteps();
    void pollSdlEvents();
    void frame(double seconds);
    void replaceScene(std::string name, const std::function<void(Scene&)>& build);
    void runPendingSceneLoads();
    void adoptAddedStages();

    struct SceneLoad {
        std::string name;
        std::function<void(Scene&)> build;
    };

    AppOptions m_options;
    Clock m_clock;
    TaskScheduler m_tasks;
    Random m_random;
    PlatformFolders m_folders;
    Screen m_screen;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<Window> m_window;
    ComponentRegistry m_componentTypes;
    std::vector<std::unique_ptr<FrameStage>> m_stages;
    /// Stages added during the current frame, joining m_stages when the next one begins.
    std::vector<std::unique_ptr<FrameStage>> m_addedStages;
    std::unique_ptr<Scene> m_scene;
    Signal<Scene&> m_sceneLoaded;
    int m_targetFrameRate = 60;
    bool m_quitRequested = false;
    bool m_sdlStarted = false;
    /// Set while a frame runs: the scene must not be replaced under its passes.
    bool m_inFrame = false;
    std::optional<SceneLoad> m_pendingSceneLoad;
};

}  // namespace engine
