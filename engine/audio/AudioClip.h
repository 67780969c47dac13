#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/SoundFormat.h"
#include "engine/base/Result.h"

namespace engine {

/// A sound: interleaved signed 16-bit samples at 44.1 kHz, kept at the file's own channel
/// count (mono or stereo): most effects are mono, and storing them as the mixer's stereo would
/// double their memory. The mixer reads a mono clip's samples as they are, on both sides.
///
/// An Ogg Vorbis file (the long music loops) is kept compressed instead and decoded a second
/// ahead as it plays (see MusicStream): decoding it whole costs megabytes and a long frame.
/// Its samples are decoded only when someone asks for them (a pitched play, a second music at
/// once, a test).
class AudioClip : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::AudioClip;
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    /// The largest sound file decode() takes: read no more of a file than this.
    static constexpr uint64_t kMaxFileBytes = SoundFormat::kMaxFileBytes;

    /// A clip from interleaved samples at kSampleRate with `channels` channels (1 or 2).
    AudioClip(std::string name, std::vector<int16_t> samples, int channels = kChannels);

    /// Decodes a sound file's bytes into a clip named `name`: RIFF/WAVE with 8- or 16-bit PCM
    /// samples, or Ogg Vorbis (kept compressed, see above). A file that is empty, malformed, of
    /// another kind, or larger than SoundFormat's caps in its file or decoded size gives an
    /// error naming the clip; the caps are checked from the headers, before decoding.
    static Result<std::shared_ptr<AudioClip>> decode(std::string name,
                                                     std::span<const std::uint8_t> bytes);

    /// Makes bundles and built-in resources decode their .wav and .ogg files with decode().
    static void registerAsAssetDecoder();

    AssetKind kind() const override { return kKind; }
    /// Length in seconds.
    double length() const { return static_cast<double>(frameCount()) / kSampleRate; }
    /// Sample frames (one sample per channel each).
    size_t frameCount() const { return m_frames; }
    /// The samples as the mixer plays them: interleaved stereo (a mono clip's channel is
    /// copied to both sides). A streamed clip decodes them on the first call (empty if that
    /// fails, which is logged).
    std::vector<int16_t> samples() const;
    /// The samples as stored: interleaved at channels() channels, no copy.
    const std::vector<int16_t>& storedSamples() const;
    /// The channels the clip stores: 1 for a mono file, 2 otherwise.
    int channels() const { return m_channels; }

    /// Whether the clip is kept compressed and played by streaming its file.
    bool streamed() const { return !m_encoded.empty(); }
    /// The compressed file of a streamed clip (empty otherwise).
    const std::vector<uint8_t>& encoded() const { return m_encoded; }

    /// Whether the clip is ready to play: its samples are in memory, or its file is, for
    /// streaming. Nothing is left to load after decode(); this exists for callers that ask
    /// for the data ahead of the first play.
    bool loadAudioData() const { return !m_samples.empty() || streamed(); }

private:
    struct StreamedTag {};

public:
    /// A streamed clip of `frames` frames from its Ogg Vorbis file (use decode()).
    AudioClip(StreamedTag, std::string name, std::vector<uint8_t> encoded, size_t frames);

private:
    static Result<std::shared_ptr<AudioClip>> decodeStreamed(std::string name,
                                                             std::span<const std::uint8_t> bytes);

    std::vector<uint8_t> m_encoded;
    size_t m_frames = 0;
    int m_channels = kChannels;
    mutable std::vector<int16_t> m_samples;
    mutable bool m_decodeTried = false;
};

}  // namespace engine
