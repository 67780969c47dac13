#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/base/Result.h"

namespace engine {

/// What a sound file's headers say, read and checked without decoding a sample. Two kinds of
/// file are sounds: RIFF/WAVE with PCM samples (the effects) and Ogg Vorbis (the music). Any
/// other file, or one whose headers promise more than the caps allow, is refused here, before a
/// decoder sees it: SDL_mixer hands a file it does not recognise to every decoder it has, and
/// some of them take any bytes and spend seconds and hundreds of megabytes on them.
class SoundFormat {
public:
    enum class Container { Wav, OggVorbis };

    /// The largest sound file accepted; the game's own are well under a megabyte.
    static constexpr uint64_t kMaxFileBytes = 16ull << 20;
    /// The most a sound may take once decoded at the clip format (44.1 kHz, 16 bits): about
    /// four and a half minutes of stereo.
    static constexpr uint64_t kMaxDecodedBytes = 48ull << 20;
    /// The sample rates accepted, in hertz.
    static constexpr uint32_t kMinSampleRate = 8000;
    static constexpr uint32_t kMaxSampleRate = 96000;

    /// The headers of `bytes` as one of the two kinds, or an error saying what is wrong with
    /// them: another kind of file, damaged or inconsistent headers, or a file or decoded size
    /// above the caps. A file without samples passes, with maxFrames() 0.
    static Result<SoundFormat> read(std::span<const std::uint8_t> bytes);

    Container container() const { return m_container; }
    /// 1 or 2.
    int channels() const { return m_channels; }
    uint32_t sampleRate() const { return m_sampleRate; }
    /// A WAV file's bits per sample: 8 (unsigned) or 16 (signed, little-endian); 0 for Ogg.
    int bitsPerSample() const { return m_bitsPerSample; }
    /// Where a WAV file's samples start and how many bytes of whole frames they take.
    size_t dataOffset() const { return m_dataOffset; }
    size_t dataBytes() const { return m_dataBytes; }
    /// The most sample frames, at the file's own rate, that decoding can give: a WAV file's
    /// exact count; for Ogg Vorbis a bound from its packet count and its larger block size.
    uint64_t maxFrames() const { return m_maxFrames; }
    /// The bytes of `maxFrames()` decoded at the clip format with `channels` channels.
    uint64_t decodedBytes(int channels) const;

private:
    static Result<SoundFormat> readWav(std::span<const std::uint8_t> bytes);
    static Result<SoundFormat> readOggVorbis(std::span<const std::uint8_t> bytes);

    Container m_container = Container::Wav;
    int m_channels = 0;
    uint32_t m_sampleRate = 0;
    int m_bitsPerSample = 0;
    size_t m_dataOffset = 0;
    size_t m_dataBytes = 0;
    uint64_t m_maxFrames = 0;
};

}  // namespace engine
