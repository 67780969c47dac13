#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Result.h"

namespace engine {

/// A decoded sound: interleaved signed 16-bit stereo samples at 44.1 kHz, the format the
/// mixer plays, so that playing a clip never converts or allocates.
class AudioClip : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::AudioClip;
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    /// A clip from samples already in the clip format (interleaved stereo at kSampleRate).
    AudioClip(std::string name, std::vector<int16_t> samples);

    /// Decodes a WAV or OGG file's bytes into a clip named `name`; a file that is empty,
    /// malformed or of another kind gives an error naming the clip.
    static Result<std::shared_ptr<AudioClip>> decode(std::string name,
                                                     std::span<const std::uint8_t> bytes);

    /// Makes bundles and built-in resources decode their .wav and .ogg files with decode().
    static void registerAsAssetDecoder();

    AssetKind kind() const override { return kKind; }
    /// Length in seconds.
    double length() const { return static_cast<double>(frameCount()) / kSampleRate; }
    /// Sample frames (one sample per channel each).
    size_t frameCount() const { return m_samples.size() / kChannels; }
    /// The interleaved samples.
    const std::vector<int16_t>& samples() const { return m_samples; }

    /// Whether the sample data is in memory, ready to play. A clip is decoded completely when
    /// it is made, so there is nothing left to load and this is always true; it exists for
    /// callers that ask for the data ahead of the first play.
    bool loadAudioData() const { return !m_samples.empty(); }

private:
    std::vector<int16_t> m_samples;
};

}  // namespace engine
