#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/assets/Downloader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"
#include "engine/scene/Weak.h"

/// The game's short effects: loads the four of them, and a merge's accent at every value, from
/// StreamingAssets/Sounds when it is created and plays them as overlapping one-shots on its
/// own player. There is one live
/// AudioCenter; a second one removes itself.
class AudioCenter : public engine::Component {
public:
    /// The one live AudioCenter of the current game state.
    static engine::Weak<AudioCenter>& instance();
    /// The effects player, on this component's object.
    engine::Weak<engine::AudioPlayer> audioSource;
    /// Sound name to sound ID, for every sound registered with loadSound.
    std::map<std::string, int32_t> soundDic;
    /// Sound ID to its clip, for every sound that has loaded.
    std::map<int32_t, std::shared_ptr<engine::AudioClip>> audioDic;

    /// The sound ID of a name: its 32-bit FNV-1a hash, the same on every run and platform.
    static int32_t SoundId(std::string_view soundName);
    /// The effect a merge making `value` adds over the move's sound, its note rising with the
    /// value: "merge4.wav" to "merge4096.wav", a value beyond them taking the highest.
    static std::string MergeAccent(int value);

    /// Returns the ID of `soundName` at once and starts loading the file in the background.
    int32_t loadSound(const std::string& soundName);
    /// Releases the clip under `soundId`; its name stays registered. A sound that is playing
    /// goes on to its end.
    void unloadSound(int32_t soundId);

    /// A one-shot of the effect at volume scale 1.
    void playSound(const std::string& name);
    /// A one-shot of the effect at volume scale `volume`.
    void playSound(const std::string& name, float volume);
    /// Without `loop` a one-shot at scale `volume`; with it, the effects player itself is set
    /// to loop the effect at `volume` and keeps those settings afterwards.
    void playSound(const std::string& name, float volume, bool loop);
    /// A one-shot at scale (leftVolume + rightVolume) / 2; priority, loop and rate are unused.
    void playSound(const std::string& name, float leftVolume, float rightVolume, int priority,
                   int loop, float rate);

    /// The frame task that downloads and decodes one effect.
    engine::FrameTask loadAsset(std::string soundName);

protected:
    void awake() override;
    void onEnable() override;
    void update() override;

private:
    /// The clip to play for `name`, or nullptr after saying (once per cause) why there is none.
    std::shared_ptr<engine::AudioClip> effect(const std::string& name);
    /// The path of an effect's file in the streamed-assets folder.
    std::string fileOf(const std::string& soundName) const;
    std::string urlOf(const std::string& soundName) const;
    void reportOnce(const std::string& line);

    /// The game state's share: the live AudioCenter.
    struct State {
        engine::Weak<AudioCenter> instance;
    };

    engine::Downloader m_downloader;
    bool m_effectsRequested = false;
    /// IDs whose file could not be read or decoded, and IDs unloaded on purpose.
    std::set<int32_t> m_failed;
    std::set<int32_t> m_unloaded;
    /// Problems already written to the log: an effect heard on every move must not flood it.
    std::set<std::string> m_reported;
};
