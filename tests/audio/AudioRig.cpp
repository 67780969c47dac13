/*
 * Builds the app that the audio tests run in: a temporary assets folder filled with chosen effects
 * from the build output, then the app on top of it, then the game managers, whose pointers the rig
 * keeps. The other methods add what a single test needs, such as music, asset bundles, a cached
 * asset or a generated clip.
 */
#include "AudioRig.h"

#include <cmath>

#include "resources/AssetManager.h"
#include "support/GameManagers.h"

AudioRig::AudioRig(std::vector<std::string> effects) {
    std::filesystem::create_directories(soundsFolder());
    const std::filesystem::path built =
        std::filesystem::path(VORNEX_BUILD_DIR) / "StreamingAssets" / "Sounds";
    // copy_file throws if an effect was not built, so a wrong name fails here and not later as a
    // silent sound.
    for (const std::string& name : effects) {
        std::filesystem::copy_file(built / name, soundsFolder() / name);
    }
    engine::AppOptions options;
    options.assetsDir = m_assets.path();
    m_app = std::make_unique<testing_support::TestApp>(options);

    const auto managers =
        testing_support::GameManagers::bringUp(m_app->scene(), {.bundles = false, .roots = true});
    launch = managers.launch;
    loader = managers.loader;
    pool = managers.pool;
    voiceRoot = managers.voiceRoot;
}

std::filesystem::path AudioRig::soundsFolder() const {
    return m_assets.path() / "StreamingAssets" / "Sounds";
}

MusicManager& AudioRig::startMusic() {
    auto& music = launch->addComponent<MusicManager>();
    // The manager is reached through this shared pointer as well, so it must point at the
    // component just added.
    UIManager::musicManager() = &music;
    return music;
}

void AudioRig::useBundles() {
    const std::filesystem::path built = std::filesystem::path(VORNEX_BUILD_DIR) / "StreamingAssets";
    // The bundles go one level above the sounds. A second call would throw, because copy_file does
    // not overwrite by default.
    for (const char* bundle : {"StreamingAssets", "common"}) {
        std::filesystem::copy_file(built / bundle, soundsFolder().parent_path() / bundle);
    }
    UIManager::assetLoadManager() = &launch->addComponent<AssetManager>();
}

void AudioRig::cache(const std::string& path, std::shared_ptr<engine::Asset> asset) {
    // An entry already stored under this path is replaced.
    loader->_mdicUIUnderRoot[path] = std::move(asset);
}

std::shared_ptr<engine::AudioClip> AudioRig::clip(const std::string& name, double seconds) {
    const auto frames = static_cast<size_t>(seconds * engine::AudioClip::kSampleRate);
    // Two samples per frame, left and right interleaved: frame i fills 2i and 2i + 1 with the same
    // value of a quiet 330 Hz tone.
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<int16_t>(3000 * std::sin(2 * 3.14159265 * 330 * i / 44100.0));
    }
    return std::make_shared<engine::AudioClip>(name, std::move(samples));
}
