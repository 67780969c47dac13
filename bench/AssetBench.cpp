#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/GameState.h"
#include "core/ServiceSlots.h"
#include "engine/app/App.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Scene.h"
#include "resources/AssetManager.h"
#include "resources/ResourceLoadManager.h"
#include "startup/GameStartup.h"

namespace {

// A skin like the game's: one 64 x 64 tile image and one carrier per value 2 to 4096.
const std::vector<int>& tileValues() {
    // The list is built once, on the first call, and holds twelve powers of two. Its size is also
    // the number of answers that loadSkin waits for and the item count of the skin benchmarks.
    static const std::vector<int> values = [] {
        std::vector<int> all;
        for (int value = 2; value <= 4096; value *= 2) {
            all.push_back(value);
        }
        return all;
    }();
    return values;
}

// The casts to uint8_t keep each product modulo 256: value 2 gives red 14 and blue 2, while 256
// and above give 0 for both, so those images hold equal pixels. Green runs through 0 to 250 and
// does not line up with the 64-pixel rows, so neighbouring rows differ.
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

// Overload for calls that return a value: the value is dropped and just success is checked.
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
        // A folder left behind by an earlier process with the same id would mix its files into the
        // bundles, so it goes first.
        std::filesystem::remove_all(root);
        for (int value : tileValues()) {
            const std::string name = std::to_string(value);
            require(engine::FileBytes::writeAtomically(sourceFile("def", name + ".png"),
                                                       tilePng(value)));
            // For value 2 this writes {"components": [{"type": "SpriteDisplay", "sprite": "2"}]},
            // which ties the carrier "2@obj" to the image "2.png" of the same bundle.
            require(engine::FileBytes::writeAtomically(
                sourceFile("def", name + "@obj.json"),
                textBytes(R"({"components": [{"type": "SpriteDisplay", "sprite": ")" + name +
                          "\"}]}")));
        }
        require(engine::FileBytes::writeAtomically(sourceFile("sprite", "icon.png"), tilePng(3)));
        require(engine::FileBytes::writeAtomically(
            sourceFile("sprite", "icon@obj.json"),
            textBytes(R"({"components": [{"type": "SpriteDisplay", "sprite": "icon"}]})")));
        // Packing comes after all sources are written, because the bundles are made from those
        // folders.
        engine::BundlePacker packer;
        require(packer.add({"def", root / "sources/def", {}}));
        require(packer.add({"sprite", root / "sources/sprite", {}}));
        require(packer.write(root / "StreamingAssets", "StreamingAssets"));
    }
    ~BenchData() { std::filesystem::remove_all(root); }

    // Creates the bundle's source folder on each call, so a caller can write to the returned path
    // at once.
    std::filesystem::path sourceFile(const std::string& bundle, const std::string& file) {
        std::filesystem::create_directories(root / "sources" / bundle);
        return root / "sources" / bundle / file;
    }
    // Has to name the folder the App fills under its dataDir, root/user. If the two drift apart,
    // the cold benchmark deletes nothing and measures warm loads.
    std::filesystem::path cacheFolder() const { return root / "user/cache"; }
};

BenchData& benchData() {
    // Built on first use and shared by all benchmarks here, so the packing is paid once, outside
    // the timed loops.
    static BenchData data;
    return data;
}

/// A headless App with the bundle manager and the resource loader on a start-up object, in
/// the service slots as the game's start-up puts them: the bundle manager finds the running
/// game's folders (the bundles' location, the cache) and component types through them.
struct BenchGame {
    /// The game's state, made first so that it outlives the app.
    GameState gameState;
    std::unique_ptr<engine::App> app;
    // Points to a component inside the App's scene, so it is valid just as long as app lives.
    AssetManager* manager = nullptr;

    BenchGame() {
        engine::Log::setConsoleEnabled(false);
        engine::AppOptions options;
        options.headless = true;
        options.assetsDir = benchData().root;
        options.dataDir = benchData().root / "user";
        app = std::make_unique<engine::App>(options);
        GameStartup::carryState(*app);
        engine::SceneObject& launch = app->runtime().scene().createObject("Launch");
        manager = &launch.addComponent<AssetManager>();
        ServiceSlots::assetLoadManager() = manager;
        ServiceSlots::resourceLoadManager() = &launch.addComponent<ResourceLoadManager>();
    }

    /// Loads the manifest, the skin bundle and every tile carrier; frames until all arrived.
    /// False when some never did: then there is nothing to measure.
    bool loadSkin() {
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
        return arrived == tileValues().size();
    }

    /// Whether the last load stored the skin bundle in the game's cache folder, the one the
    /// cold runs empty.
    bool skinCached() const {
        std::error_code failure;
        return !std::filesystem::is_empty(benchData().cacheFolder(), failure) && !failure;
    }
};

constexpr const char* kSkinMissing = "the skin's tile carriers did not all load";

// First run: an empty cache, so the skin bundle is downloaded, checked and stored.
void BM_LoadSkinCold(benchmark::State& state) {
    BenchGame game;
    for (auto _ : state) {
        state.PauseTiming();
        AssetManager::ResetAll();
        std::filesystem::remove_all(benchData().cacheFolder());
        state.ResumeTiming();
        if (!game.loadSkin()) {
            state.SkipWithError(kSkinMissing);
            break;
        }
    }
    // Every run emptied that folder first, so a bundle stored there was downloaded again.
    if (!game.skinCached()) {
        state.SkipWithError("the skin bundle was not stored in the game's cache folder");
    }
    AssetManager::ResetAll();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tileValues().size()));
}
BENCHMARK(BM_LoadSkinCold)->Unit(benchmark::kMillisecond);

// Later runs: the skin bundle comes from the cache (its hash is still checked).
void BM_LoadSkinWarm(benchmark::State& state) {
    BenchGame game;
    AssetManager::ResetAll();
    if (!game.loadSkin() || !game.skinCached()) {
        state.SkipWithError("the skin bundle did not reach the game's cache folder");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        AssetManager::ResetAll();
        state.ResumeTiming();
        if (!game.loadSkin()) {
            state.SkipWithError(kSkinMissing);
            break;
        }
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
        state.SkipWithError("the sprite never reached the pool");
        return;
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
