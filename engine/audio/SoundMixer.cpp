/*
 * Sums voices and music into one float block and writes it out as 16-bit stereo through a limiter.
 * The device enters by mixCallback(), and mix() either sends music that sounds alone straight out
 * or gathers everything in m_sum for limitInto(). The private helpers take no lock: they rely on
 * mix() holding m_lock, which is not recursive. Levels in m_sum keep the 16-bit scale, so full
 * scale there is 32767, not 1.
 */
#include "engine/audio/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/MusicStream.h"

namespace engine {

// The share of the gap to full gain closed per frame: 0.08 s at 44100 Hz is 3528 frames, so about
// 0.028 % a frame and 63 % after 3528.
SoundMixer::SoundMixer()
    : m_releaseStep(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(kSampleRate)))) {}

SoundMixer::VoiceId SoundMixer::add(const int16_t* samples, size_t frames, int channels, float gain,
                                    bool loop) {
    std::lock_guard lock(m_lock);
    const VoiceId id = m_nextId++;
    // Any channel count but 1 is stored as 2, and addVoice() then reads two samples for each
    // frame.
    m_voices.push_back({id, samples, frames, channels == 1 ? 1 : 2, gain, loop, 0});
    return id;
}

void SoundMixer::setGain(VoiceId voice, float gain) {
    std::lock_guard lock(m_lock);
    for (Voice& known : m_voices) {
        if (known.id == voice) {
            known.gain = gain;
        }
    }
}

void SoundMixer::remove(VoiceId voice) {
    std::lock_guard lock(m_lock);
    std::erase_if(m_voices, [voice](const Voice& known) { return known.id == voice; });
}

void SoundMixer::setMusic(MusicStream* music, float gain) {
    std::lock_guard lock(m_lock);
    m_music = music;
    m_musicGain = gain;
}

void SoundMixer::setMusicGain(float gain) {
    std::lock_guard lock(m_lock);
    m_musicGain = gain;
}

float SoundMixer::limiterGain() const {
    std::lock_guard lock(m_lock);
    return m_limiterGain;
}

void SoundMixer::mixCallback(void* mixer, uint8_t* stream, int bytes) {
    // A stereo frame is 4 bytes, so 1024 bytes make 256 frames.
    const auto frames = static_cast<size_t>(bytes) / (kChannels * sizeof(int16_t));
    static_cast<SoundMixer*>(mixer)->mix(reinterpret_cast<int16_t*>(stream), frames);
}

void SoundMixer::mix(int16_t* out, size_t frames) {
    std::lock_guard lock(m_lock);
    countBlock(frames);
    if (mixMusicAlone(out, frames)) {
        return;
    }
    m_sum.assign(frames * kChannels, 0.0f);
    addMusic(frames);
    for (Voice& voice : m_voices) {
        addVoice(voice, frames);
    }
    limitInto(out, frames);
}

void SoundMixer::countBlock(size_t frames) {
    m_framesMixed.fetch_add(frames, std::memory_order_relaxed);
    // The load and the store are separate steps; no update is lost because mix() calls this under
    // the lock.
    if (frames > m_largestBlock.load(std::memory_order_relaxed)) {
        m_largestBlock.store(frames, std::memory_order_relaxed);
    }
}

bool SoundMixer::mixMusicAlone(int16_t* out, size_t frames) {
    // The title's case, hundreds of times a second: the music alone at full volume, nothing
    // held down. Its samples go straight out unless one of them would pass the ceiling.
    if (!m_voices.empty() || m_music == nullptr || m_musicGain != 1.0f || m_limiterGain != 1.0f) {
        return false;
    }
    m_musicBlock.resize(frames * kChannels);
    const size_t got = m_music->read(m_musicBlock.data(), frames);
    constexpr int kCeilingLevel = static_cast<int>(kCeiling * 32767.0f);
    int peak = 0;
    for (size_t i = 0; i < got * kChannels; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(m_musicBlock[i])));
    }
    if (peak > kCeilingLevel) {
        // The stream has already given up this block, so returning false here would make
        // addMusic() read the next one and drop these frames. The zeros cover whatever the stream
        // could not supply.
        m_sum.assign(frames * kChannels, 0.0f);
        for (size_t i = 0; i < got * kChannels; ++i) {
            m_sum[i] = static_cast<float>(m_musicBlock[i]);
        }
        limitInto(out, frames);
        return true;
    }
    std::copy(m_musicBlock.begin(),
              m_musicBlock.begin() + static_cast<std::ptrdiff_t>(got * kChannels), out);
    std::fill(out + got * kChannels, out + frames * kChannels, int16_t{0});
    return true;
}

void SoundMixer::addMusic(size_t frames) {
    if (m_music == nullptr) {
        return;
    }
    m_musicBlock.resize(frames * kChannels);
    // A stream that has not decoded far enough gives what it has; the rest of the block is
    // silent and the music goes on from there in the next one.
    const size_t got = m_music->read(m_musicBlock.data(), frames);
    for (size_t i = 0; i < got * kChannels; ++i) {
        m_sum[i] += static_cast<float>(m_musicBlock[i]) * m_musicGain;
    }
}

void SoundMixer::addVoice(Voice& voice, size_t frames) {
    for (size_t frame = 0; frame < frames; ++frame) {
        // The end is checked before a sample is read, and the position carries over between
        // blocks: a looping voice of 3 frames fills a block of 8 with 0 1 2 0 1 2 0 1, and the
        // next block starts at 2.
        if (voice.position >= voice.frames) {
            if (!voice.loop || voice.frames == 0) {
                return;
            }
            voice.position = 0;
        }
        const int16_t* at = voice.samples + voice.position * static_cast<size_t>(voice.channels);
        const float left = static_cast<float>(at[0]) * voice.gain;
        const float right = voice.channels == 2 ? static_cast<float>(at[1]) * voice.gain : left;
        m_sum[frame * kChannels] += left;
        m_sum[frame * kChannels + 1] += right;
        ++voice.position;
    }
}

void SoundMixer::limitInto(int16_t* out, size_t frames) {
    constexpr float kFullScale = 32767.0f;
    constexpr float kCeilingLevel = kCeiling * kFullScale;
    for (size_t frame = 0; frame < frames; ++frame) {
        const float left = m_sum[frame * kChannels];
        const float right = m_sum[frame * kChannels + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // The gain recovers toward 1 and is pulled down at once to what this frame needs, so
        // no frame ever leaves above the ceiling; a frame under it with the gain at 1 leaves
        // exactly as summed.
        m_limiterGain += (1.0f - m_limiterGain) * m_releaseStep;
        // The recovery slows as it nears 1, and mixMusicAlone() needs exactly 1, so the last
        // thousandth is skipped.
        if (m_limiterGain > 0.999f) {
            m_limiterGain = 1.0f;
        }
        // A peak of 60000 gets a gain of about 0.53, which brings it to the ceiling near 31784.
        // Both channels share the gain, so the stereo balance holds.
        if (peak * m_limiterGain > kCeilingLevel) {
            m_limiterGain = kCeilingLevel / peak;
        }
        for (int channel = 0; channel < kChannels; ++channel) {
            const float level = m_sum[frame * kChannels + static_cast<size_t>(channel)];
            const float limited = std::clamp(level * m_limiterGain, -kFullScale, kFullScale);
            out[frame * kChannels + static_cast<size_t>(channel)] =
                static_cast<int16_t>(std::lround(limited));
        }
    }
}

}  // namespace engine
