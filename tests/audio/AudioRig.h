#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioCenter.h"
#include "audio/MusicManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

/// What the start-up code gives the audio classes: a kept start-up object with the resource
/// loader, the inactive pool root and the voice root in the service slots, and the game's own
/// synthesised effects in StreamingAssets/Sounds. The music comes through the loader's cache,
/// filled by the test; a path that is not cached fails to load (there is no bundle manager).
class AudioRig {
public:
    /// `effects`: which of the built effects to copy into the streamed-assets folder.
    explicit AudioRig(std::vector<std::string> effects = {"move.wav", "win.wav", "loss.wav",
                                                          "taskOver.wav"});
    AudioRig(const AudioRig&) = delete;
    AudioRig& operator=(const AudioRig&) = delete;

    engine::App& app() { return m_app->app(); }
    engine::AudioSystem& audio() { return engine::AudioSystem::of(app().runtime()); }
    const std::deque<engine::PlayRecordEntry>& record() { return audio().playRecord(); }
    std::filesystem::path soundsFolder() const;

    /// Adds the MusicManager to the start-up object, as the start-up code does.
    MusicManager& startMusic();
    /// Runs frames until the effects have loaded (a few frames).
    void settle() { m_app->frames(5); }
    /// Puts the built manifest bundle and the bundle "common" into the streamed-assets folder
    /// and starts a bundle manager, so that the music loads as it does in the game.
    void useBundles();
    /// Makes `path` load as `asset`.
    void cache(const std::string& path, std::shared_ptr<engine::Asset> asset);
    /// A clip of `seconds` of a quiet tone.
    static std::shared_ptr<engine::AudioClip> clip(const std::string& name, double seconds);

    engine::LogCapture log;
    engine::SceneObject* launch = nullptr;
    ResourceLoadManager* loader = nullptr;
    engine::SceneObject* pool = nullptr;
    engine::SceneObject* voiceRoot = nullptr;

private:
    testing_support::TempFolder m_assets;
    std::unique_ptr<testing_support::TestApp> m_app;
};
