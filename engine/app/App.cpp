#include "engine/app/App.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/app/Window.h"
#include "engine/assets/AssetComponents.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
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

namespace {
App* g_currentApp = nullptr;
}

App* App::current() {
    return g_currentApp;
}

namespace {
RuntimeSetup setupFor(const AppOptions& options) {
    return {options.headless, options.seed,
            PlatformFolders::resolve(options.folderName, options.dataDir, options.assetsDir),
            options.width, options.height};
}
}  // namespace

App::App(AppOptions options) : m_options(std::move(options)), m_runtime(setupFor(m_options)) {
    g_currentApp = this;
    if (!m_options.headless) {
        openWindow();
    }
    registerAssetComponents(m_runtime.componentTypes());
    registerUiComponents(m_runtime.componentTypes());
    // Images and sound files in bundles and built-in resources decode from the first frame on.
    ImageCodec::registerAsAssetDecoder();
    AudioClip::registerAsAssetDecoder();
    addStandardStages();
}

App::~App() {
    // The player sees the game end at once: what has been written is kept and the window
    // leaves the screen before the services let go, which can take a while (closing the
    // sound device waits for its thread to finish the buffer it plays). The shut-down saves
    // again what the scene writes as it is taken down.
    m_runtime.saveSettings();
    if (m_window) {
        m_window->hide();
    }
    // The stages may hold the window's handles: they end before the window does.
    m_runtime.shutDown();
    m_input = nullptr;
    m_renderer = nullptr;
    m_window.reset();
    if (m_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    g_currentApp = nullptr;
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
}

void App::addStandardStages() {
    SDL_Window* nativeWindow = m_window != nullptr ? m_window->handle() : nullptr;
    SDL_Renderer* windowRenderer = m_window != nullptr ? m_window->renderer() : nullptr;
    m_input =
        &static_cast<Input&>(m_runtime.addStage(std::make_unique<Input>(m_runtime, nativeWindow)));
    m_runtime.addStage(std::make_unique<TweenStage>());
    // Components find it through their host, which cannot add stages.
    AudioSystem::of(m_runtime);
    // The font override is a setting; the renderer itself knows nothing of the store.
    m_renderer = &static_cast<Renderer&>(m_runtime.addStage(std::make_unique<Renderer>(
        m_runtime, m_runtime.settings().getString(Renderer::kFontSetting), windowRenderer)));
    connectUiStages(m_runtime, *m_input, *m_renderer);
}

void App::loadScene(std::string name, const std::function<void(Scene&)>& build) {
    if (m_inFrame) {
        // Replacing the scene now would free it under the pass that is walking it.
        m_pendingSceneLoad = SceneLoad{std::move(name), build};
        return;
    }
    m_runtime.replaceScene(std::move(name), build);
}

void App::runPendingSceneLoads() {
    // A build or a hook may ask for yet another scene; that one follows at once.
    while (m_pendingSceneLoad) {
        SceneLoad load = std::move(*m_pendingSceneLoad);
        m_pendingSceneLoad.reset();
        m_runtime.replaceScene(std::move(load.name), load.build);
    }
}

// ---- the frame ----------------------------------------------------------------------------

void App::frame(double seconds) {
    m_inFrame = true;
    m_runtime.beginFrame(seconds);
    m_runtime.runStages(&FrameStage::beginFrame);
    m_runtime.runFixedSteps();
    m_runtime.scene().updateComponents();
    m_runtime.tasks().resumeDue();
    m_runtime.runStages(&FrameStage::lateUpdate);
    m_runtime.scene().destroyPending();
    runPendingSceneLoads();
    m_runtime.runStages(&FrameStage::draw);
    if (m_window != nullptr && !m_runtime.hasStages()) {
        m_window->presentBlank();
    }
    m_runtime.saveSettings();
    m_runtime.endFrame();
    m_inFrame = false;
    // Asked for while drawing: the scene is no longer being walked.
    runPendingSceneLoads();
}

void App::step(double seconds) {
    frame(seconds);
}

void App::runFor(double seconds, double frameSeconds) {
    ENGINE_ASSERT(frameSeconds > 0, "frames must advance the clock");
    const double end = m_runtime.clock().realTime + seconds - 1e-9;
    while (m_runtime.clock().realTime < end && !m_runtime.quitRequested()) {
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
            m_runtime.quit();
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            m_runtime.screen().setCurrentResolution(event.window.data1, event.window.data2);
        }
        m_input->onSdlEvent(event);
        m_renderer->onSdlEvent(event);
    }
}

void App::run(uint64_t maxFrames, double maxSeconds) {
    using SteadyClock = std::chrono::steady_clock;
    auto last = SteadyClock::now();
    uint64_t frames = 0;
    double elapsed = 0;
    const double startRealTime = m_runtime.clock().realTime;
    while (!m_runtime.quitRequested()) {
        const auto frameStart = SteadyClock::now();
        const double seconds = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        pollSdlEvents();
        if (m_runtime.quitRequested()) {
            break;
        }
        // A headless run without a wall clock advances by whole frames of the target rate.
        const int frameRate = m_runtime.targetFrameRate();
        frame(m_options.headless ? 1.0 / std::max(frameRate, 1) : seconds);
        frames += 1;
        // Counted from the start of this run; the tolerance keeps sums of frame lengths that
        // land a hair under the limit from running one frame too many.
        elapsed =
            m_options.headless ? m_runtime.clock().realTime - startRealTime : elapsed + seconds;
        if ((maxFrames > 0 && frames >= maxFrames) ||
            (maxSeconds > 0 && elapsed + 1e-9 >= maxSeconds)) {
            break;
        }
        if (!m_options.headless && frameRate > 0) {
            const auto budget = std::chrono::duration<double>(1.0 / frameRate);
            std::this_thread::sleep_until(
                frameStart + std::chrono::duration_cast<SteadyClock::duration>(budget));
        }
    }
}

}  // namespace engine
