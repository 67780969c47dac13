#include "engine/app/App.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/app/Window.h"
#include "engine/assets/AssetComponents.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Assert.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/TweenStage.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UiComponents.h"

namespace engine {

App* App::current() {
    // Every running Runtime is an App: its constructor is open to the App alone.
    return static_cast<App*>(Runtime::current());
}

namespace {
RuntimeSetup setupFor(const AppOptions& options) {
    return {options.headless, options.seed,
            PlatformFolders::resolve(options.folderName, options.dataDir, options.assetsDir),
            options.width, options.height};
}
}  // namespace

App::App(AppOptions options) : Runtime(setupFor(options)), m_options(std::move(options)) {
    openSettings();
    if (!m_options.headless) {
        openWindow();
    }
    registerAssetComponents(m_componentTypes);
    registerUiComponents(m_componentTypes);
    // Images and sound files in bundles and built-in resources decode from the first frame on.
    ImageCodec::registerAsAssetDecoder();
    AudioClip::registerAsAssetDecoder();
    m_scene = std::make_unique<Scene>(m_tasks, "Main");
    addStandardStages();
}

App::~App() {
    // The player sees the game end at once: what has been written is kept and the window
    // leaves the screen before the services let go, which can take a while (closing the
    // sound device waits for its thread to finish the buffer it plays).
    saveSettings();
    if (m_window) {
        m_window->hide();
    }
    // The scene goes first: its components may still use every service.
    m_scene.reset();
    m_tasks.clear();
    m_addedStages.clear();
    m_stages.clear();
    m_window.reset();
    m_nativeWindow = nullptr;
    m_windowRenderer = nullptr;
    // What the scene wrote as it was taken down.
    saveSettings();
    if (m_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void App::saveSettings() {
    if (m_settings) {
        // A failed save is logged by the store; the program is ending either way.
        static_cast<void>(m_settings->save());
    }
}

void App::openWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::error(std::string("cannot start the video system: ") + SDL_GetError());
        return;
    }
    m_sdlStarted = true;
    auto window =
        Window::open(m_options.title, m_options.width, m_options.height, m_options.fullScreen);
    if (!window.ok()) {
        Log::error(window.error());
        return;
    }
    m_window = std::move(window.value());
    m_nativeWindow = m_window->handle();
    m_windowRenderer = m_window->renderer();
}

void App::addStandardStages() {
    auto& input = static_cast<Input&>(addStage(std::make_unique<Input>(*this)));
    addStage(std::make_unique<TweenStage>());
    // The font override is a setting; the renderer itself knows nothing of the store.
    auto& renderer = static_cast<Renderer&>(
        addStage(std::make_unique<Renderer>(*this, settings().getString(Renderer::kFontSetting))));
    connectUiStages(*this, input, renderer);
}

void App::openSettings() {
    const std::filesystem::path file = m_folders.persistentDataPath / "settings.db";
    auto store = SettingsStore::open(file);
    if (store.ok()) {
        m_settings = std::move(store.value());
        return;
    }
    // The game still runs; nothing it writes this run is kept.
    Log::error(store.error() + "; settings are kept in memory for this run");
    auto memory = SettingsStore::open(":memory:");
    ENGINE_ASSERT(memory.ok(), "an in-memory settings store always opens");
    m_settings = std::move(memory.value());
}

void App::loadScene(std::string name, const std::function<void(Scene&)>& build) {
    if (m_inFrame) {
        // Replacing the scene now would free it under the pass that is walking it.
        m_pendingSceneLoad = SceneLoad{std::move(name), build};
        return;
    }
    replaceScene(std::move(name), build);
}

void App::runPendingSceneLoads() {
    // A build or a hook may ask for yet another scene; that one follows at once.
    while (m_pendingSceneLoad) {
        SceneLoad load = std::move(*m_pendingSceneLoad);
        m_pendingSceneLoad.reset();
        replaceScene(std::move(load.name), load.build);
    }
}

void App::replaceScene(std::string name, const std::function<void(Scene&)>& build) {
    auto next = std::make_unique<Scene>(m_tasks, std::move(name));
    m_scene->moveKeptRootsTo(*next);
    std::unique_ptr<Scene> previous = std::exchange(m_scene, std::move(next));
    previous.reset();
    if (build) {
        build(*m_scene);
    }
    m_sceneLoaded.emit(*m_scene);
}

// ---- the frame ----------------------------------------------------------------------------

void App::advanceClocks(double seconds) {
    const double real = seconds < 0 ? 0 : seconds;
    m_clock.realDeltaTime = real;
    m_clock.realTime += real;
    m_clock.deltaTime = std::min(real, Clock::kMaxDelta) * m_clock.timeScale;
    m_clock.gameTime += m_clock.deltaTime;
    m_clock.frameCount += 1;
}

void App::runFixedSteps() {
    m_clock.fixedAccumulator += m_clock.deltaTime;
    // A small tolerance so that frames of exactly 0.02 s do not drift a step behind.
    while (m_clock.fixedAccumulator + 1e-9 >= Clock::kFixedStep) {
        m_clock.fixedAccumulator -= Clock::kFixedStep;
        m_clock.fixedStepCount += 1;
    }
}

void App::frame(double seconds) {
    adoptAddedStages();
    m_inFrame = true;
    m_walkingStages = true;
    advanceClocks(seconds);
    for (auto& stage : m_stages) {
        stage->beginFrame(*this);
    }
    runFixedSteps();
    m_scene->updateComponents();
    m_tasks.resumeDue();
    for (auto& stage : m_stages) {
        stage->lateUpdate(*this);
    }
    m_scene->destroyPending();
    runPendingSceneLoads();
    for (auto& stage : m_stages) {
        stage->draw(*this);
    }
    if (m_window != nullptr && m_stages.empty()) {
        m_window->presentBlank();
    }
    // A failed save is logged by the store, which keeps the writes and tries again next frame.
    static_cast<void>(m_settings->save());
    m_walkingStages = false;
    m_inFrame = false;
    // Asked for while drawing: the scene is no longer being walked.
    runPendingSceneLoads();
}

void App::step(double seconds) {
    frame(seconds);
}

void App::runFor(double seconds, double frameSeconds) {
    ENGINE_ASSERT(frameSeconds > 0, "frames must advance the clock");
    const double end = m_clock.realTime + seconds - 1e-9;
    while (m_clock.realTime < end && !m_quitRequested) {
        frame(frameSeconds);
    }
}

void App::pollSdlEvents() {
    if (!m_sdlStarted) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            m_quitRequested = true;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            m_screen.setCurrentResolution(event.window.data1, event.window.data2);
        }
        m_walkingStages = true;
        for (auto& stage : m_stages) {
            stage->onSdlEvent(*this, event);
        }
        m_walkingStages = false;
    }
}

void App::run(uint64_t maxFrames, double maxSeconds) {
    using SteadyClock = std::chrono::steady_clock;
    auto last = SteadyClock::now();
    uint64_t frames = 0;
    double elapsed = 0;
    const double startRealTime = m_clock.realTime;
    while (!m_quitRequested) {
        const auto frameStart = SteadyClock::now();
        const double seconds = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        pollSdlEvents();
        if (m_quitRequested) {
            break;
        }
        // A headless run without a wall clock advances by whole frames of the target rate.
        frame(m_options.headless ? 1.0 / std::max(m_targetFrameRate, 1) : seconds);
        frames += 1;
        // Counted from the start of this run; the tolerance keeps sums of frame lengths that
        // land a hair under the limit from running one frame too many.
        elapsed = m_options.headless ? m_clock.realTime - startRealTime : elapsed + seconds;
        if ((maxFrames > 0 && frames >= maxFrames) ||
            (maxSeconds > 0 && elapsed + 1e-9 >= maxSeconds)) {
            break;
        }
        if (!m_options.headless && m_targetFrameRate > 0) {
            const auto budget = std::chrono::duration<double>(1.0 / m_targetFrameRate);
            std::this_thread::sleep_until(
                frameStart + std::chrono::duration_cast<SteadyClock::duration>(budget));
        }
    }
}

}  // namespace engine
