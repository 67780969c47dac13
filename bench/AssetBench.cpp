#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Scene.h"
#include "resources/AssetManager.h"

namespace {

// A skin like the game's: one 64 x 64 tile image and one carrier per value 2 to 4096.
const std::vector<int>& tileValues() {
    static const std::vector<int> values = [] {
        std::vector<int> all;
        for (int value = 2; value <= 4096; value *= 2) {
            all.push_back(value);
        }
        return all;
    }();
    return values;
}

std::vector<uint8_t> tilePng(int value) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64 * 64; ++i) {
        pixels.insert(pixels.end(), {uint8_t(value * 7), uint8_t(i % 251), uint8_t(value), 255});
    }
    return engine::ImageCodec::encodePng(engine::Texture("tile", 64, 64, pixels)).value();
}

/// The benchmark data cannot be made: measuring without it would measure nothing.
void require(const engine::Status& status) {
    if (!status.ok()) {
        std::fprintf(stderr, "benchmark data: %s\n", status.error().c_str());
        std::exit(1);
    }
}

template <class T>
void require(const engine::Result<T>& result) {
    if (!result.ok()) {
        std::fprintf(stderr, "benchmark data: %s\n", result.error().c_str());
        std::exit(1);
    }
}

std::vector<uint8_t> textBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

/// The game data folder with StreamingAssets holding the skin "def", the sprite bundle and
/// the manifest; removed at exit.
struct BenchData {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vornex-bench-" + std::to_string(::getpid()));

    BenchData() {
        std::filesystem::remove_all(root);
        for (int value : tileValues()) {
            const std::string name = std::to_string(value);
            require(engine::FileBytes::writeAtomically(sourceFile("def", name + ".png"),
                                                       tilePng(value)));
            require(engine::FileBytes::writeAtomically(
                sourceFile("def", name + "@obj.json"),
                textBytes(R"({"components": [{"type": "SpriteDisplay", "sprite": ")" + name +
                          "\"}]}")));
        }
        require(engine::FileBytes::writeAtomically(sourceFile("sprite", "icon.png"), tilePng(3)));
        require(engine::FileBytes::writeAtomically(
            sourceFile("sprite", "icon@obj.json"),
            textBytes(R"({"components": [{"type": "SpriteDisplay", "sprite": "icon"}]})")));
        engine::BundlePacker packer;
        require(packer.add({"def", root / "sources/def", {}}));
        require(packer.add({"sprite", root / "sources/sprite", {}}));
        require(packer.write(root / "StreamingAssets", "StreamingAssets"));
    }
    ~BenchData() { std::filesystem::remove_all(root); }

    std::filesystem::path sourceFile(const std::string& bundle, const std::string& file) {
        std::filesystem::create_directories(root / "sources" / bundle);
        return root / "sources" / bundle / file;
    }
    std::filesystem::path cacheFolder() const { return root / "user/cache"; }
};

BenchData& benchData() {
    static BenchData data;
    return data;
}

/// A headless App with the bundle manager on a start-up object.
struct BenchGame {
    std::unique_ptr<engine::App> app;
    AssetManager* manager = nullptr;

    BenchGame() {
        engine::Log::setConsoleEnabled(false);
        engine::AppOptions options;
        options.headless = true;
        options.assetsDir = benchData().root;
        options.dataDir = benchData().root / "user";
        app = std::make_unique<engine::App>(options);
        manager = &app->runtime().scene().createObject("Launch").addComponent<AssetManager>();
    }

    /// Loads the manifest, the skin bundle and every tile carrier; frames until all arrived.
    void loadSkin() {
        size_t arrived = 0;
        for (int value : tileValues()) {
            manager->LoadAsset<engine::ObjectTemplate>(
                "def", std::to_string(value) + "@obj",
                [&arrived](std::shared_ptr<engine::ObjectTemplate> carrier) {
                    arrived += carrier != nullptr ? 1 : 0;
                });
        }
        for (int frame = 0; frame < 100 && arrived < tileValues().size(); ++frame) {
            app->step(1.0 / 60.0);
        }
        if (arrived != tileValues().size()) {
            std::abort();
        }
    }
};

// First run: an empty cache, so the skin bundle is downloaded, checked and stored.
void BM_LoadSkinCold(benchmark::State& state) {
    BenchGame game;
    for (auto _ : state) {
        state.PauseTiming();
        AssetManager::ResetAll();
        std::filesystem::remove_all(benchData().cacheFolder());
        state.ResumeTiming();
        game.loadSkin();
    }
    AssetManager::ResetAll();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tileValues().size()));
}
BENCHMARK(BM_LoadSkinCold)->Unit(benchmark::kMillisecond);

// Later runs: the skin bundle comes from the cache (its hash is still checked).
void BM_LoadSkinWarm(benchmark::State& state) {
    BenchGame game;
    AssetManager::ResetAll();
    game.loadSkin();
    for (auto _ : state) {
        state.PauseTiming();
        AssetManager::ResetAll();
        state.ResumeTiming();
        game.loadSkin();
    }
    AssetManager::ResetAll();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tileValues().size()));
}
BENCHMARK(BM_LoadSkinWarm)->Unit(benchmark::kMillisecond);

// A sprite already in the pool: answered inside the call.
void BM_GetSpritePooled(benchmark::State& state) {
    BenchGame game;
    AssetManager::ResetAll();
    bool pooled = false;
    game.manager->GetSprite("icon@obj", [&pooled](auto sprite) { pooled = sprite != nullptr; });
    for (int frame = 0; frame < 100 && !pooled; ++frame) {
        game.app->step(1.0 / 60.0);
    }
    if (!pooled) {
        std::abort();
    }
    const engine::Sprite* seen = nullptr;
    for (auto _ : state) {
        game.manager->GetSprite("icon@obj", [&seen](auto sprite) { seen = sprite.get(); });
        benchmark::DoNotOptimize(seen);
    }
    AssetManager::ResetAll();
}
BENCHMARK(BM_GetSpritePooled);

}  // namespace
