// One swipe on the game page in play, from the injected release to the presented frame: the
// move with its merges, the redraw of every cell and the score, the pop tweens, the sound call
// and the drawn frame. Measured in the headless software renderer at 1280 x 720, and in a
// window on the offscreen video driver with SDL's software renderer (the performance floor's
// mode) at 1280 x 720, 1920 x 1080 and 3840 x 2160, where the picture is drawn at the window's
// own pixels. The three frames after it, while the tiles slide, are reported apart
// (slide_cpu_median_ms, the main thread's CPU time of one such frame).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "core/GameConst.h"
#include "core/GameState.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/app/App.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/Page_Game.h"
#include "resources/AssetManager.h"
#include "startup/GameComponents.h"
#include "startup/GameStartup.h"
#include "ui/UIManager.h"

namespace {

/// The build folder: the benchmark program lives in its bench/ folder.
std::filesystem::path buildFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

/// CPU time of the calling thread in milliseconds: the floor's figure is the CPU time of its
/// one thread, which a busy machine does not inflate the way it does wall time.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

/// Timed swipes per size: 300, or the count in VORNEX_BENCH_SWIPES, so that a run that only
/// checks that the benchmark still works takes a moment.
int swipesPerSize() {
    constexpr int kSwipes = 300;
    constexpr long kMostSwipes = 100000;
    const char* given = std::getenv("VORNEX_BENCH_SWIPES");
    if (given == nullptr) {
        return kSwipes;
    }
    char* end = nullptr;
    const long count = std::strtol(given, &end, 10);
    if (end == given || *end != '\0' || count < 1 || count > kMostSwipes) {
        std::fprintf(stderr,
                     "VORNEX_BENCH_SWIPES=%s: a count from 1 to %ld is required; using %d\n", given,
                     kMostSwipes, kSwipes);
        return kSwipes;
    }
    return static_cast<int>(count);
}

bool stepUntil(engine::App& app, const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
        app.step(1.0 / 60.0);
    }
    return done();
}

// Arguments: the screen's width and height, and 1 for a window (0: headless).
void BM_SwipeToPresentedFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bool windowed = state.range(2) != 0;
    // Each size runs a game of its own.
    const GameState gameState;
    if (windowed) {
        // The floor's mode: a software renderer on the offscreen driver's window.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    engine::Log::setConsoleEnabled(false);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("vornex-bench-swipe-" + std::to_string(getpid()));
    engine::AppOptions options;
    options.headless = !windowed;
    options.width = width;
    options.height = height;
    options.assetsDir = buildFolder();
    options.dataDir = data;
    options.seed = 7;
    engine::App app(options);
    if (windowed && app.window() == nullptr) {
        state.SkipWithError("no window on the offscreen video driver");
        return;
    }
    // The design space the start-up gives a 16:9 screen wider than 1280.
    if (width > 1280) {
        app.runtime().screen().setResolution(1281, 720, false);
    }
    // The game's state goes with the app, so each size runs a game of its own.
    GameStartup::carryState(app);
    GameComponents::registerTypes(app.runtime().componentTypes());
    GameStartup::bringUpManagers(app.runtime().scene().createObject("Launch"));
    int pending = 2;
    TaskDataConfigDB::Instance().LoadTable("Proto_Byte/TaskDataConfig", [&] { --pending; });
    TalkDataConfigDB::Instance().LoadTable("Proto_Byte/TalkDataConfig", [&] { --pending; });
    if (!stepUntil(
            app, [&] { return pending == 0 && UIManager::_mUIRoot(); }, 300)) {
        state.SkipWithError("the tables or the UI root never loaded");
        return;
    }
    UIManager::addUIToRoot<Page_Game>("gameui/Page_Game");
    Page_Game* page = UIManager::_getUIUnderRoot<Page_Game>();
    UIManager::openUI<Page_Game>();
    engine::Input& input = *app.runtime().stage<engine::Input>();
    const std::string title = "UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/";
    if (!stepUntil(
            app, [&] { return page->userAgreementRoot && page->userAgreementRoot->activeSelf(); },
            300) ||
        !input.click(title + "Tips/YES").ok()) {
        state.SkipWithError("the game never reached the prompt");
        return;
    }
    app.step(1.0 / 60.0);
    (void)input.click(title + "Button");
    stepUntil(
        app, [&] { return page->Tran_Game && page->Tran_Game->activeSelf(); }, 60);

    // A position with merges in every row, so each swipe pops tiles and redraws them all.
    const Page_Game::Board position{
        {{2, 2, 4, 4}, {8, 8, 16, 0}, {32, 32, 0, 64}, {128, 128, 2, 4}}};
    // Warm the sprite caches so the figure is a swipe in a running game, not first loads.
    page->board = position;
    page->refresh_show();
    stepUntil(
        app, [] { return false; }, 30);

    std::vector<double> samples;
    std::vector<double> cpuSamples;
    // The frames after the release, while the tiles are still sliding (outside the timing).
    std::vector<double> slideSamples;
    engine::Renderer& renderer = *app.runtime().stage<engine::Renderer>();
    uint64_t drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each swipe starts from the position on screen, so its result is not there already.
        page->board = position;
        page->refresh_show();
        GameConst::Passed() = false;
        stepUntil(
            app, [] { return false; }, 20);
        input.pointerDown({500, 360});
        app.step(1.0 / 60.0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        input.pointerUp({300, 360});
        const uint64_t before = renderer.framesDrawn();
        app.step(1.0 / 60.0);
        drawn += renderer.framesDrawn() - before;
        cpuSamples.push_back(threadCpuMs() - cpuStart);
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        // The position on screen before the release was the starting one, so a swipe that
        // moved the board drew a result that was not on screen yet.
        if (page->board == position) {
            state.SkipWithError("the swipe did not move the board");
            break;
        }
        for (int frame = 0; frame < 3; ++frame) {
            const double slideStart = threadCpuMs();
            app.step(1.0 / 60.0);
            slideSamples.push_back(threadCpuMs() - slideStart);
        }
        state.ResumeTiming();
    }
    // Every timed frame must have drawn, or the figure would leave out the drawing.
    state.counters["drawn_per_swipe"] =
        samples.empty() ? 0 : static_cast<double>(drawn) / static_cast<double>(samples.size());
    std::sort(samples.begin(), samples.end());
    std::sort(cpuSamples.begin(), cpuSamples.end());
    if (!cpuSamples.empty()) {
        state.counters["cpu_median_ms"] = cpuSamples[cpuSamples.size() / 2];
        state.counters["cpu_p99_ms"] =
            cpuSamples[std::min(cpuSamples.size() - 1, cpuSamples.size() * 99 / 100)];
    }
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    std::sort(slideSamples.begin(), slideSamples.end());
    if (!slideSamples.empty()) {
        state.counters["slide_cpu_median_ms"] = slideSamples[slideSamples.size() / 2];
    }
    AssetManager::ResetAll();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_SwipeToPresentedFrame)
    ->ArgNames({"w", "h", "window"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(swipesPerSize());

}  // namespace
