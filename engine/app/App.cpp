#include "engine/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <thread>

#include "engine/app/FrameLoop.h"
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

App::App(AppOptions options)
    : m_options(std::move(options)),
      m_runtime(setupFor(m_options)),
      m_storage(m_runtime.folders().persistentDataPath) {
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
        SDL_DelEventWatch(&App::onEventQueued, this);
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
    SDL_AddEventWatch(&App::onEventQueued, this);
    auto window =
        Window::open(m_options.title, m_options.width, m_options.height, m_options.fullScreen);
    if (!window.ok()) {
        Log::error(window.error());
        return;
    }
    m_window = std::move(window.value());
    if (m_options.iconFile) {
        const Status shown = m_window->showIcon(*m_options.iconFile);
        if (!shown.ok()) {
            Log::warning(shown.error());
        }
    }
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
    // Saved before the end of the frame's work, which copies arriving bundles into the cache:
    // on a nearly full disk a copy must not take the room the best score needs.
    m_runtime.saveSettings();
    // After drawing, so that what the frame asked for (local files that load at once) costs
    // the picture on screen nothing; what it changes is drawn by the next frame.
    m_runtime.tasks().resumeAtEndOfFrame();
    // What that work wrote (a save costs nothing when nothing was written).
    m_runtime.saveSettings();
    m_storage.afterSave();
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

namespace {
/// The longest the idle loop goes without a frame. Components that poll in their update
/// without asking to be kept awake still see a few frames a second, and the game clock, which
/// takes at most Clock::kMaxDelta from one frame, keeps pace with real time.
constexpr double kLongestIdle = 0.25;
/// How often the idle loop asks the system for events where the video driver cannot wait
/// for one and reads input only when asked (a TV box's remote on the console's own input
/// devices). Events that other threads queue (touches on a phone) wake it at once.
constexpr double kEventPollSeconds = 0.1;

/// Whether the current video driver is one of `names` (SDL spells some with a capital).
bool driverIsOneOf(std::initializer_list<const char*> names) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::any_of(names.begin(), names.end(), [&](const char* name) {
               return SDL_strcasecmp(driver, name) == 0;
           });
}

/// Video drivers whose event wait sleeps in the system; the others poll every millisecond.
bool driverWaitsForEvents() {
    return driverIsOneOf({"x11", "wayland", "windows", "cocoa"});
}

/// Video drivers that read no input when asked for events: a phone's input is queued from its
/// own thread (which wakes the idle loop), and the offscreen and dummy drivers have none. The
/// idle loop need not wake to ask them before its next frame, which asks anyway: on the idle
/// title the eight wake-ups a second this saves took two fifths of the main thread's CPU.
bool driverQueuesAllInput() {
    return driverIsOneOf({"android", "offscreen", "dummy"});
}
}  // namespace

double App::idleSeconds() {
    const uint64_t framesDrawn = m_renderer != nullptr ? m_renderer->framesDrawn() : 0;
    const bool drew = framesDrawn != m_framesDrawnBefore;
    m_framesDrawnBefore = framesDrawn;
    const bool awake = m_runtime.takeAwakeRequest();
    const auto* tweens = m_runtime.stage<TweenStage>();
    if (drew || awake || m_pendingSceneLoad || m_renderer == nullptr || !m_renderer->ready() ||
        (tweens != nullptr && tweens->activeCount() > 0) ||
        (m_input != nullptr &&
         (m_input->pointerHeld() || m_input->textInputActive() || m_input->inputQueued()))) {
        return 0;
    }
    return std::min(m_runtime.tasks().secondsUntilDue(m_runtime.clock().timeScale), kLongestIdle);
}

int App::onEventQueued(void* app, SDL_Event* /*event*/) {
    auto* self = static_cast<App*>(app);
    {
        const std::lock_guard lock(self->m_eventMutex);
        self->m_eventArrived = true;
    }
    self->m_eventQueued.notify_one();
    return 0;
}

bool App::waitForEvent(std::chrono::steady_clock::time_point until) {
    using SteadyClock = std::chrono::steady_clock;
    if (driverWaitsForEvents()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - SteadyClock::now());
        return left.count() > 0 &&
               SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count())) != 0;
    }
    const auto slice = driverQueuesAllInput()
                           ? until - SteadyClock::now()
                           : std::chrono::duration_cast<SteadyClock::duration>(
                                 std::chrono::duration<double>(kEventPollSeconds));
    while (SteadyClock::now() < until) {
        {
            // Cleared before looking, so that an event queued after the look still wakes.
            const std::lock_guard lock(m_eventMutex);
            m_eventArrived = false;
        }
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            return true;
        }
        std::unique_lock lock(m_eventMutex);
        if (m_eventQueued.wait_until(lock, std::min(until, SteadyClock::now() + slice),
                                     [this] { return m_eventArrived; })) {
            return true;
        }
    }
    return false;
}

bool App::loopPass(LoopRun& loop) {
    using SteadyClock = std::chrono::steady_clock;
    loop.frameStart = SteadyClock::now();
    const double seconds = std::chrono::duration<double>(loop.frameStart - loop.last).count();
    loop.last = loop.frameStart;
    pollSdlEvents();
    if (m_runtime.quitRequested()) {
        return false;
    }
    // A headless run without a wall clock advances by whole frames of the target rate.
    const int frameRate = m_runtime.targetFrameRate();
    frame(m_options.headless ? 1.0 / std::max(frameRate, 1) : seconds);
    loop.frames += 1;
    // Counted from the start of this run; the tolerance keeps sums of frame lengths that
    // land a hair under the limit from running one frame too many.
    loop.elapsed = m_options.headless ? m_runtime.clock().realTime - loop.startRealTime
                                      : loop.elapsed + seconds;
    return !m_runtime.quitRequested() &&
           !((loop.maxFrames > 0 && loop.frames >= loop.maxFrames) ||
             (loop.maxSeconds > 0 && loop.elapsed + 1e-9 >= loop.maxSeconds));
}

void App::waitBeforeNextPass(const LoopRun& loop) {
    using SteadyClock = std::chrono::steady_clock;
    // With nothing to do before the next frame would be due, the loop sleeps until an
    // event comes or the first waiting task is due, instead of drawing the same picture.
    const int frameRate = m_runtime.targetFrameRate();
    const double budget = frameRate > 0 ? 1.0 / frameRate : 0;
    const double idle = idleSeconds();
    const auto until = [&](double seconds) {
        return loop.frameStart + std::chrono::duration_cast<SteadyClock::duration>(
                                     std::chrono::duration<double>(seconds));
    };
    if (m_sdlStarted && idle > budget) {
        if (loop.maxSeconds > 0) {
            waitForEvent(until(std::min(idle, loop.maxSeconds - loop.elapsed)));
        } else {
            waitForEvent(until(idle));
        }
    } else if (budget > 0) {
        std::this_thread::sleep_until(until(budget));
    }
}

void App::run(uint64_t maxFrames, double maxSeconds) {
    m_loop = LoopRun{};
    m_loop.maxFrames = maxFrames;
    m_loop.maxSeconds = maxSeconds;
    m_loop.last = std::chrono::steady_clock::now();
    m_loop.startRealTime = m_runtime.clock().realTime;
    if (m_runtime.quitRequested()) {
        return;
    }
    if (m_options.headless) {
        while (loopPass(m_loop)) {
        }
        return;
    }
    FrameLoop::run({[this] { return loopPass(m_loop); }, [this] { return idleSeconds(); },
                    [this] { waitBeforeNextPass(m_loop); }});
}

}  // namespace engine
