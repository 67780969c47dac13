#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Signal.h"
#include "engine/runtime/FrameStage.h"
#include "engine/runtime/Platform.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GuiEvent.h"
#include "engine/scene/TaskScheduler.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class Scene;
class SettingsStore;

/// What a runtime starts from.
struct RuntimeSetup {
    bool headless = true;
    std::optional<uint64_t> seed;
    PlatformFolders folders;
    int width = 1280;
    int height = 720;
};

/// The services every frame shares: the clocks, the frame tasks, the random source, the
/// folders, the screen, the settings store, the component types, the live scene and the frame
/// stages. The App derives from it and adds the window and the frame loop; the layers below
/// the App reach these services through it, never through the App.
class Runtime {
public:
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    virtual ~Runtime();

    /// The running runtime, or nullptr. At most one runs at a time.
    static Runtime* current();
    /// The running runtime; asking with none running is a programmer error.
    static Runtime& instance();

    bool headless() const { return m_headless; }

    // ---- scene ----------------------------------------------------------------------------
    Scene& scene() { return *m_scene; }
    /// Fires after each scene load with the new scene.
    Signal<Scene&>& sceneLoaded() { return m_sceneLoaded; }

    // ---- time -----------------------------------------------------------------------------
    const Clock& clock() const { return m_clock; }
    void setTimeScale(double scale) { m_clock.timeScale = scale < 0 ? 0 : scale; }
    int targetFrameRate() const { return m_targetFrameRate; }
    /// Frames per second the windowed loop aims at; 0 or less means as fast as possible.
    void setTargetFrameRate(int framesPerSecond) { m_targetFrameRate = framesPerSecond; }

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
    /// The native window and its renderer in windowed runs, else nullptr.
    SDL_Window* nativeWindow() const { return m_nativeWindow; }
    SDL_Renderer* windowRenderer() const { return m_windowRenderer; }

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

protected:
    explicit Runtime(RuntimeSetup setup);
    /// Moves the stages added during the last frame into the stage list.
    void adoptAddedStages();

    Clock m_clock;
    TaskScheduler m_tasks;
    Random m_random;
    PlatformFolders m_folders;
    Screen m_screen;
    std::unique_ptr<SettingsStore> m_settings;
    ComponentRegistry m_componentTypes;
    std::vector<std::unique_ptr<FrameStage>> m_stages;
    /// Stages added while a frame walks m_stages; they join it when the next frame begins.
    std::vector<std::unique_ptr<FrameStage>> m_addedStages;
    /// Set by the frame loop while it walks m_stages.
    bool m_walkingStages = false;
    std::unique_ptr<Scene> m_scene;
    Signal<Scene&> m_sceneLoaded;
    SDL_Window* m_nativeWindow = nullptr;
    SDL_Renderer* m_windowRenderer = nullptr;
    int m_targetFrameRate = 60;
    bool m_quitRequested = false;

private:
    bool m_headless;
};

}  // namespace engine
