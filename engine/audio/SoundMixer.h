#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class MusicStream;

/// The mix the device plays: every sounding effect and the music, summed in floating point
/// and held under full scale by a limiter, then written as the device's signed 16-bit stereo.
/// Summing in 16 bits, as the device's own mixer does, saturates as soon as a few loud effects
/// land together; here a pile of them is turned down for as long as it lasts instead.
///
/// The main thread adds, changes and removes voices; the device thread calls mix() once per
/// block. Both sides take one lock, held by mix() for a block's worth of adding, so a change
/// waits at most that long and never sees a half-mixed block. A voice reads samples it does
/// not own: its owner keeps them alive until remove() has returned.
class SoundMixer {
public:
    using VoiceId = uint64_t;

    /// The highest level the mix reaches, just under full scale (-0.26 dBFS): one sound at the
    /// level the synthesiser makes them passes untouched.
    static constexpr float kCeiling = 0.97f;
    /// How fast the limiter gives back what it took once a pile of sounds has passed: its time
    /// constant in seconds. Short enough not to duck the next move, long enough not to buzz.
    static constexpr float kReleaseSeconds = 0.08f;
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    /// Starts `frames` frames of interleaved `samples` (`channels` 1 or 2) at `gain`; the next
    /// block mixed begins with them. A looping voice starts over at its end; another one falls
    /// silent there and stays until removed.
    VoiceId add(const int16_t* samples, size_t frames, int channels, float gain, bool loop);
    /// Sets a voice's gain (0 to 1) from the next block on.
    void setGain(VoiceId voice, float gain);
    /// Stops a voice; its samples are not read after this returns.
    void remove(VoiceId voice);

    /// Plays `music` (nullptr: none) at `gain`; the stream is not read after it is replaced.
    void setMusic(MusicStream* music, float gain);
    void setMusicGain(float gain);

    /// Fills `frames` frames of interleaved stereo `out` with the mix (the device thread).
    void mix(int16_t* out, size_t frames);
    /// The device's callback shape: `bytes` bytes of stereo signed 16-bit samples.
    static void mixCallback(void* mixer, uint8_t* stream, int bytes);

    /// Frames mixed since the mixer was made.
    uint64_t framesMixed() const { return m_framesMixed.load(std::memory_order_relaxed); }
    /// The largest block the device has asked for: a sound waits up to one of them to start.
    size_t largestBlock() const { return m_largestBlock.load(std::memory_order_relaxed); }
    /// The gain the limiter applies now: 1 when nothing is held down.
    float limiterGain() const;

private:
    struct Voice {
        VoiceId id = 0;
        const int16_t* samples = nullptr;
        size_t frames = 0;
        int channels = 2;
        float gain = 1;
        bool loop = false;
        size_t position = 0;
    };

    void countBlock(size_t frames);
    /// Mixes a block of the music alone, when that is all there is; false otherwise.
    bool mixMusicAlone(int16_t* out, size_t frames);
    void addVoice(Voice& voice, size_t frames);
    void addMusic(size_t frames);
    void limitInto(int16_t* out, size_t frames);

    mutable std::mutex m_lock;
    std::vector<Voice> m_voices;
    VoiceId m_nextId = 1;
    MusicStream* m_music = nullptr;
    float m_musicGain = 1;
    /// The block being summed, and the music's part of it, kept between blocks so that the
    /// device thread allocates nothing once they have grown to the device's block.
    std::vector<float> m_sum;
    std::vector<int16_t> m_musicBlock;
    float m_limiterGain = 1;
    float m_releaseStep;
    std::atomic<uint64_t> m_framesMixed{0};
    std::atomic<size_t> m_largestBlock{0};
};

}  // namespace engine
