#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/assets/BundleManifest.h"

namespace {

const std::string kHash(64, 'a');

// A manifest of `count` bundles in a chain: each depends on the one before it, so the last
// one depends on every other bundle. About 120 bytes a bundle: the largest manifest the game
// reads (BundleManifest::kMaxBytes) holds some 4,300 of them.
std::string chainManifest(int count) {
    // For a count of 2 the list holds b0 without dependencies and b1 with ["b0"]. The first entry
    // gets no comma before it.
    std::string json = "{\"bundles\": [";
    for (int i = 0; i < count; ++i) {
        json += i == 0 ? "" : ",";
        json += "{\"name\": \"b" + std::to_string(i) + "\", \"hash\": \"" + kHash + "\"";
        if (i > 0) {
            json += ", \"dependencies\": [\"b" + std::to_string(i - 1) + "\"]";
        }
        json += "}";
    }
    return json + "]}";
}

/// The manifest read; one the game refuses reports why instead, since timing its refusal would
/// measure nothing of reading one.
std::shared_ptr<engine::BundleManifest> readOrSkip(benchmark::State& state,
                                                   const std::string& json) {
    auto manifest = engine::BundleManifest::parse("bench", json);
    if (!manifest.ok()) {
        state.SkipWithError(manifest.error().c_str());
        return nullptr;
    }
    return manifest.value();
}

// From 256 bundles up to nearly the most a manifest may hold.
constexpr int kFewest = 256;
constexpr int kMost = 4096;

void BM_ManifestParse(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string json = chainManifest(count);
    if (readOrSkip(state, json) == nullptr) {
        return;
    }
    for (auto _ : state) {
        auto manifest = engine::BundleManifest::parse("bench", json);
        benchmark::DoNotOptimize(manifest);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManifestParse)
    ->RangeMultiplier(4)
    ->Range(kFewest, kMost)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ManifestAllDependencies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::shared_ptr<engine::BundleManifest> manifest =
        readOrSkip(state, chainManifest(count));
    if (manifest == nullptr) {
        return;
    }
    const std::string last = "b" + std::to_string(count - 1);
    for (auto _ : state) {
        auto all = manifest->allDependencies(last);
        benchmark::DoNotOptimize(all);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManifestAllDependencies)
    ->RangeMultiplier(4)
    ->Range(kFewest, kMost)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
