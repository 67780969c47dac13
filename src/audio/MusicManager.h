#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "resources/eLoadedNotify.h"

class AudioCenter;

/// The game's sound front door: owns the one listener and the background-music player,
/// starts, keeps and stops the looping music, hands effects to the AudioCenter and plays
/// timed sounds on pooled objects under the voice root.
class MusicManager : public engine::Component {
public:
    /// The background-music player on this object.
    engine::Weak<engine::AudioPlayer> audioSource;
    /// The one listener, on this object.
    engine::Weak<engine::AudioListener> audioListener;
    /// The effects, taken once at initialisation.
    engine::Weak<AudioCenter> audioCenter;

    /// Takes (or adds) the player and the listener of this object and the AudioCenter; runs
    /// when the component is created. Without an AudioCenter it adds one to this object.
    void Initialize();
    /// Mutes (true) or unmutes everything through the listener.
    void IsMute(bool value);
    /// Starts the music `name` looping, keeps it when it is already the music (only the volume
    /// changes), or with `canPlay` false stops the music.
    void PlayBacksound(const std::string& name, bool canPlay, float volume);
    /// Plays `clip` once on a new top-level object that is destroyed after the clip's length.
    void Play(std::shared_ptr<const engine::AudioClip> clip, float strenth, float pitch);
    /// A new detached object named after `clip`, with a player holding the clip, linear
    /// roll-off, not playing; the caller owns it. nullptr for an absent clip.
    std::unique_ptr<engine::SceneObject> GetAudioSource(
        std::shared_ptr<const engine::AudioClip> clip);
    /// With `time` 0 plays the effect `path` once at scale `strenth`; otherwise loops the sound
    /// at the resource `path` for `time` seconds on a pooled object under the voice root.
    void PlaySound(const std::string& path, float strenth, float time);
    /// Logs an error for an absent clip; otherwise makes sure its samples are in memory.
    static void HandlePreLoadedAudio(const engine::AudioClip* clip);

protected:
    void awake() override { Initialize(); }

private:
    void OnMusicLoaded(const std::string& name, eLoadedNotify notify);
    void OnSceneLoaded(engine::Scene& scene);
    void StopMusic();
    static void PlayPooled(engine::SceneObject& pooled, float time);
    static void OnTimedSoundLoaded(const std::string& path, float strenth, float time,
                                   eLoadedNotify notify);
    static void ReturnToPoolLater(engine::SceneObject& object, float time);

    engine::Connection m_sceneLoaded;
    /// The music asked for last and not yet arrived. A music that arrives after a later
    /// request (another music, the same one, or a stop) is not started.
    std::optional<std::string> m_pendingMusic;
};
