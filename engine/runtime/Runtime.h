#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Signal.h"
#include "engine/runtime/FrameStage.h"
#include "engine/runtime/Platform.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GuiEvent.h"
#include "engine/scene/Host.h"
#include "engine/scene/TaskScheduler.h"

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
/// stages. It is the host of the scene's components. The App owns one and drives its frames;
/// the layers below the App reach these services through it (a component through its host),
/// never through the App. It knows no platform window: stages that draw or read device events
/// get the window's handles from the App.
class Runtime final : public Host {
public:
    explicit Runtime(RuntimeSetup setup);
    ~Runtime() override;

    /// The running runtime, or nullptr. At most one runs at a time. For the program's entry
    /// point, tests and tools; everything in a scene goes through Component::host().
    static Runtime* current();
    /// The running runtime; asking with none running is a programmer error.
    static Runtime& instance();

    bool headless() const override { return m_headless; }

    // ---- scene ----------------------------------------------------------------------------
    Scene& scene() override { return *m_scene; }
    Signal<Scene&>& sceneLoaded() override { return m_sceneLoaded; }
    /// Replaces the scene now: objects kept across scenes move over, the rest is destroyed,
    /// then `build` fills the new scene and sceneLoaded fires.
    void replaceScene(std::string name, const std::function<void(Scene&)>& build);

    // ---- time -----------------------------------------------------------------------------
    const Clock& clock() const override { return m_clock; }
    void setTimeScale(double scale) { m_clock.timeScale = scale < 0 ? 0 : scale; }
    int targetFrameRate() const { return m_targetFrameRate; }
    void setTargetFrameRate(int framesPerSecond) override { m_targetFrameRate = framesPerSecond; }
    /// Starts a frame that lasts `seconds` of real time (less than 0 counts as 0): the stages
    /// added during the last frame join, and from now until endFrame() added stages wait.
    void beginFrame(double seconds);
    void endFrame() { m_walkingStages = false; }
    /// Counts the fixed steps that the game time of the frames so far has made due.
    void runFixedSteps();

    void keepAwake() override { m_keptAwake = true; }
    /// Whether something asked since the last call for the next frame to come on time.
    bool takeAwakeRequest() { return std::exchange(m_keptAwake, false); }
    void quit() override { m_quitRequested = true; }
    bool quitRequested() const override { return m_quitRequested; }

    // ---- services -------------------------------------------------------------------------
    TaskScheduler& tasks() override { return m_tasks; }
    SettingsStore& settings() override { return *m_settings; }
    Random& random() override { return m_random; }
    const PlatformFolders& folders() const override { return m_folders; }
    Screen& screen() override { return m_screen; }
    ComponentRegistry& componentTypes() override { return m_componentTypes; }
    /// Writes what changed in the settings store; a failure is logged by the store, which
    /// keeps the writes and tries again next time.
    void saveSettings();

    // ---- stages ---------------------------------------------------------------------------
    /// Adds a frame stage; stages run in the order they were added. A stage added during a
    /// frame takes part from the next frame on (the frame is walking the stage list).
    FrameStage& addStage(std::unique_ptr<FrameStage> stage);
    bool hasStages() const { return !m_stages.empty(); }
    /// Calls `pass` of every stage in order, with this runtime.
    void runStages(void (FrameStage::*pass)(Runtime&));
    using Host::stage;

    /// Sends a pointer event to the scene's components (input stages call this).
    void dispatchGuiEvent(const GuiEvent& event);

    /// Ends the scene, the frame tasks and the stages, in that order (the scene's components
    /// may still use every service), then saves the settings. Nothing runs afterwards.
    void shutDown();

private:
    HostStage* findStage(const std::function<bool(const HostStage&)>& matches) const override;
    void openSettings();
    void adoptAddedStages();
    void advanceClocks(double seconds);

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
    /// Set while a frame runs: it walks m_stages.
    bool m_walkingStages = false;
    std::unique_ptr<Scene> m_scene;
    Signal<Scene&> m_sceneLoaded;
    int m_targetFrameRate = 60;
    bool m_quitRequested = false;
    bool m_keptAwake = false;
    bool m_headless;
};

}  // namespace engine
