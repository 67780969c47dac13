// Whole-program start: an App with its settings store, stages and first drawn frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/app/App.h"
#include "engine/log/Log.h"

namespace {

/// Start-up of a headless App on a data folder that already exists (a second start of the
/// game), up to and including its first frame.
void BM_AppStartAndFirstFrame(benchmark::State& state) {
    engine::Log::setConsoleEnabled(false);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vornex-bench-app-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    engine::AppOptions options;
    options.headless = true;
    options.dataDir = folder;
    for (auto _ : state) {
        engine::App app(options);
        app.step(1.0 / 60.0);
        benchmark::DoNotOptimize(app.runtime().clock().frameCount);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AppStartAndFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
