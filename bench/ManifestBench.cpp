/*
 * Measures how parsing a bundle manifest and collecting a bundle's transitive dependencies grow
 * with the number of bundles. Both use a generated JSON chain, the deepest dependency graph for
 * its size, and report the size so that the library can fit a growth curve.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/BundleManifest.h"

namespace {

const std::string kHash(64, 'a');

// A manifest of `count` bundles in a chain: each depends on the one before it, so the last
// one depends on every other bundle.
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

void BM_ManifestParse(benchmark::State& state) {
    const std::string json = chainManifest(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto manifest = engine::BundleManifest::parse("bench", json);
        benchmark::DoNotOptimize(manifest);
    }
    state.SetComplexityN(state.range(0));
}
// The sizes are 2000, 4096, 16384 and 32000: the two ends and the powers of 4 between them.
BENCHMARK(BM_ManifestParse)
    ->RangeMultiplier(4)
    ->Range(2000, 32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ManifestAllDependencies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto manifest = engine::BundleManifest::parse("bench", chainManifest(count)).value();
    // The end of the chain reaches all count - 1 other bundles.
    const std::string last = "b" + std::to_string(count - 1);
    for (auto _ : state) {
        auto all = manifest->allDependencies(last);
        benchmark::DoNotOptimize(all);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManifestAllDependencies)
    ->RangeMultiplier(4)
    ->Range(2000, 32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
