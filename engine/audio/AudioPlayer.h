#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

/// How a player's loudness falls off with its distance from the listener.
enum class AudioRolloff {
    /// Distance does not matter.
    None,
    /// Full volume up to the minimum distance, silent from the maximum distance on, a straight
    /// line in between.
    Linear,
};

/// A sound player on a scene object: a current clip with volume, pitch, loop flag and distance
/// roll-off, played with play(), plus overlapping one-shots of any clip. A player that is
/// disabled, inactive or destroyed falls silent; it never starts by itself.
class AudioPlayer : public Cloneable<AudioPlayer> {
public:
    /// The current clip, or nullptr.
    const std::shared_ptr<const AudioClip>& clip() const { return m_clip; }
    /// Sets the clip that play() starts; what is playing goes on until play() or stop().
    void setClip(std::shared_ptr<const AudioClip> clip) { m_clip = std::move(clip); }

    float volume() const { return m_volume; }
    /// Sets the volume, 0 to 1; it applies at once to everything this player is sounding.
    void setVolume(float volume);
    float pitch() const { return m_pitch; }
    /// Sets the playback speed factor (0.05 to 4) used by the next play or one-shot.
    void setPitch(float pitch);
    bool loop() const { return m_loop; }
    /// Sets whether play() repeats the clip until stopped; used by the next play().
    void setLoop(bool loop) { m_loop = loop; }

    AudioRolloff rolloff() const { return m_rolloff; }
    void setRolloff(AudioRolloff rolloff) { m_rolloff = rolloff; }
    float minDistance() const { return m_minDistance; }
    float maxDistance() const { return m_maxDistance; }
    /// Sets the distances of the linear roll-off; max is kept above min.
    void setDistances(float minDistance, float maxDistance);
    /// The roll-off factor (0 to 1) at `distance` from the listener.
    float rolloffGain(float distance) const;

    /// Starts the current clip from its beginning, replacing what play() started before.
    /// Without a clip, or on a player that is not active and enabled, it logs a warning.
    void play();
    /// Plays `clip` once at `volumeScale` times the player's volume, over whatever is playing.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    /// Stops everything this player is sounding, one-shots included.
    void stop();
    /// Whether anything this player started is still sounding.
    bool isPlaying() const;

protected:
    void onDisable() override;
    void onDestroy() override;

private:
    bool canPlay(const char* operation, const AudioClip* clip) const;

    std::shared_ptr<const AudioClip> m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    AudioRolloff m_rolloff = AudioRolloff::None;
    float m_minDistance = 1.0f;
    float m_maxDistance = 500.0f;
};

}  // namespace engine
