#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundMixer.h"
#include "engine/runtime/FrameStage.h"
#include "engine/scene/Weak.h"

namespace engine {

class Runtime;
class AudioListener;
class AudioPlayer;

/// One sound that started playing, as the play record keeps it.
struct PlayRecordEntry {
    /// The clip's name.
    std::string clip;
    /// Loudness asked for: the player's volume, times the volume scale for a one-shot.
    float volume = 1.0f;
    bool oneShot = false;
    bool loop = false;
    float pitch = 1.0f;
    /// Real time of the App's clock when it started, in seconds.
    double time = 0;
    /// The name of the player's scene object.
    std::string object;
};

/// The App's sound: the voices that players start, summed by its SoundMixer into what the
/// device plays (one-shots overlap, a pile of them is held under full scale), the listener
/// rule, and a record of everything that started. One streamed clip (see AudioClip) at a time
/// plays as the music, decoded ahead of the device by a MusicStream.
///
/// The device opens on the first sound, not before; without a device every voice still runs
/// its course on the App's clock, silently, so the game and the record behave the same. A
/// voice ends by the clock (its length over its pitch), not by the device, which keeps headless
/// runs on a manual clock deterministic.
class AudioSystem : public FrameStage {
public:
    /// The runtime's audio system, added as a frame stage on first use (the App adds it as it
    /// starts).
    static AudioSystem& of(Runtime& runtime);
    /// The audio system of a component's host, or nullptr when there is none (the component
    /// is not in a scene, or its host runs no audio).
    static AudioSystem* of(const Host* host);

    /// How many entries the play record keeps; a game of hours plays tens of thousands.
    static constexpr size_t kRecordLimit = 4096;

    explicit AudioSystem(Runtime& runtime);
    /// Whether the runtime is headless: its device prefers the silent driver.
    bool headless() const;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem() override;

    /// Ends finished voices and sets the loudness of the others (volume, roll-off, listener).
    void lateUpdate(Runtime& runtime) override;

    // ---- voices (used by AudioPlayer) -----------------------------------------------------
    /// Starts `clip` for `player`; a main voice (not a one-shot) replaces the player's last one.
    void startVoice(AudioPlayer& player, std::shared_ptr<const AudioClip> clip, float volumeScale,
                    bool oneShot);
    /// Stops every voice of `player`.
    void stopVoices(const AudioPlayer& player);
    /// Whether `player` has a voice that is still sounding.
    bool isSounding(const AudioPlayer& player) const;
    /// Voices sounding now.
    size_t voiceCount() const { return m_voices.size(); }
    /// How loud `player`'s main voice (else its latest one-shot) reaches the mixer, 0 to 1:
    /// volume, volume scale, roll-off and the listener together; 0 when it sounds nothing.
    float loudness(const AudioPlayer& player) const;

    // ---- listener -------------------------------------------------------------------------
    /// Registers a listener; the first active and enabled one is used.
    void addListener(AudioListener& listener);
    /// Whether anything can be heard: a listener is active and enabled.
    bool audible() const;

    // ---- record and device ----------------------------------------------------------------
    /// The most recent kRecordLimit sounds that started playing, oldest first.
    const std::deque<PlayRecordEntry>& playRecord() const { return m_record; }
    void clearPlayRecord() { m_record.clear(); }
    /// Whether a mixer device is open (the device opens with the first sound).
    bool deviceOpen() const { return m_deviceOpen; }
    /// Opens the device now if it has not been tried yet; whether it is open.
    bool openDevice();
    /// What the device plays.
    const SoundMixer& mixer() const { return m_mixer; }

private:
    struct Voice;

    float gainOf(const Voice& voice, const AudioListener* listener) const;
    void applyLoudness(Voice& voice, const AudioListener* listener);
    void startSamples(Voice& voice, bool loop);
    void startMusic(Voice& voice, bool loop);
    bool musicBusy() const;
    void endVoice(Voice& voice);
    const AudioListener* activeListener() const;

    Runtime& m_runtime;
    bool m_deviceTried = false;
    bool m_deviceOpen = false;
    /// Declared before the voices: the device stops reading them before they go.
    SoundMixer m_mixer;
    std::vector<std::unique_ptr<Voice>> m_voices;
    std::vector<Weak<AudioListener>> m_listeners;
    std::deque<PlayRecordEntry> m_record;
};

}  // namespace engine
