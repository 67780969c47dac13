/*
 * Checks that sound bytes decode into a clip in the engine's sample format, and that damaged or
 * forged bytes are refused with an error naming the clip. WAV input is generated in memory, while
 * Ogg input comes from a fixture file. Forged inputs are good files patched at fixed byte offsets,
 * so they depend on the 44-byte header the generator writes and on that exact fixture. Patched Ogg
 * pages get new checksums, so that the check being tested is the one reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::AudioClip;

// Appends the low `bytes` bytes of `value`, lowest first, as WAV fields require: put(out, 0x1234,
// 2) appends 34 12. `bytes` may be at most 4, the width of the value.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

/// A PCM WAV file of `frames` frames of a 440 Hz sine at half scale.
std::vector<uint8_t> sineWav(int channels, int rate, int bits, int frames) {
    std::vector<uint8_t> data;
    for (int frame = 0; frame < frames; ++frame) {
        const double value = 0.5 * std::sin(2 * 3.14159265 * 440 * frame / rate);
        for (int channel = 0; channel < channels; ++channel) {
            if (bits == 8) {
                // Eight-bit WAV samples are unsigned with silence at 128, so half scale runs from
                // about 64 to 192.
                put(data, static_cast<uint32_t>(std::lround(128 + value * 127)), 1);
            } else {
                put(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767))),
                    2);
            }
        }
    }
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first 8 bytes of the file, so the 44-byte header counts as 36.
    put(wav, static_cast<uint32_t>(36 + data.size()), 4);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<uint8_t>(c));
    // The format chunk's length sits at byte 16. The fields after it put the format tag at 20, the
    // sample rate at 24, the bit depth at 34 and the data size at 40. Later cases patch these
    // offsets, so the layout must not shift.
    put(wav, 16, 4);
    put(wav, 1, 2);
    put(wav, static_cast<uint32_t>(channels), 2);
    put(wav, static_cast<uint32_t>(rate), 4);
    put(wav, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    put(wav, static_cast<uint32_t>(channels * bits / 8), 2);
    put(wav, static_cast<uint32_t>(bits), 2);
    for (char c : std::string("data"))
        wav.push_back(static_cast<uint8_t>(c));
    put(wav, static_cast<uint32_t>(data.size()), 4);
    wav.insert(wav.end(), data.begin(), data.end());
    return wav;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int16_t peakOf(const AudioClip& clip) {
    int peak = 0;
    for (int16_t sample : clip.samples()) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return static_cast<int16_t>(peak);
}

class AudioClipTest : public ::testing::Test {
protected:
    // Decoding goes through the mixer, which a headless App opens on the silent driver.
    testing_support::EngineTestApp m_app;
};

struct DecodeCase {
    const char* label;
    int channels;
    int rate;
    int bits;
    int frames;
};

TEST_F(AudioClipTest, WavFilesOfEveryLayoutDecodeToTheClipFormatWithTheirLength) {
    const DecodeCase cases[] = {
        {"16-bit stereo at the clip rate", 2, 44100, 16, 4410},
        {"16-bit mono at half the rate", 1, 22050, 16, 2205},
        {"8-bit mono at 11 kHz", 1, 11025, 8, 1103},
        {"16-bit mono at 48 kHz", 1, 48000, 16, 4800},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto clip = AudioClip::decode("tone", sineWav(c.channels, c.rate, c.bits, c.frames));
        ASSERT_TRUE(clip.ok()) << clip.error();
        EXPECT_EQ(clip.value()->name(), "tone");
        EXPECT_EQ(clip.value()->kind(), engine::AssetKind::AudioClip);
        EXPECT_NEAR(clip.value()->length(), static_cast<double>(c.frames) / c.rate, 0.002);
        // samples() is stereo whatever the file held, hence two values a frame, while
        // storedSamples() below keeps the file's own channel count.
        EXPECT_EQ(clip.value()->samples().size(), clip.value()->frameCount() * 2);
        // Stored at the file's own channel count: a mono effect costs half a stereo one.
        EXPECT_EQ(clip.value()->channels(), c.channels);
        EXPECT_EQ(clip.value()->storedSamples().size(), clip.value()->frameCount() * c.channels);
        // Half scale in, about half scale out: the samples were converted, not reinterpreted.
        EXPECT_NEAR(peakOf(*clip.value()), 16384, 1200);
    }
}

TEST_F(AudioClipTest, OggFileDecodes) {
    auto clip = AudioClip::decode("tone.ogg", fileBytes(VORNEX_FIXTURES_DIR "/audio/tone.ogg"));
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_NEAR(clip.value()->length(), 0.25, 0.01);
    // Vorbis is lossy, so the peak gets a wider margin than in the WAV cases.
    EXPECT_NEAR(peakOf(*clip.value()), 16384, 2000);
}

TEST_F(AudioClipTest, BadFilesGiveAnErrorNamingTheClip) {
    const std::vector<uint8_t> wav = sineWav(1, 22050, 16, 100);
    const std::vector<uint8_t> ogg = fileBytes(VORNEX_FIXTURES_DIR "/audio/tone.ogg");
    const std::string text = "this is not a sound file at all";
    struct BadCase {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // The WAV cut at 20 bytes ends before its format fields, and the Ogg cut at 60 ends two bytes
    // into its second page. The last case is a well-formed header with an empty data chunk, which
    // gets its own message.
    const BadCase cases[] = {
        {"empty", {}, "the file is empty"},
        {"text", {text.begin(), text.end()}, "cannot decode"},
        {"wav header only", {wav.begin(), wav.begin() + 20}, "cannot decode"},
        {"ogg cut short", {ogg.begin(), ogg.begin() + 60}, "cannot decode"},
        {"wav without samples", sineWav(1, 22050, 16, 0), "the file holds no samples"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto clip = AudioClip::decode("broken.wav", c.bytes);
        ASSERT_FALSE(clip.ok());
        EXPECT_NE(clip.error().find("\"broken.wav\""), std::string::npos) << clip.error();
        EXPECT_NE(clip.error().find(c.says), std::string::npos) << clip.error();
    }
}

/// Writes `value` little-endian over `size` bytes of `bytes` at `at`.
void poke(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int size) {
    // Overwrites in place and does not grow the vector, so at + size must lie within it.
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

/// Sets the checksum of every Ogg page in `ogg` right again after an edit.
std::vector<uint8_t> withPageChecksums(std::vector<uint8_t> ogg) {
    for (size_t at = 0; at + 27 <= ogg.size();) {
        // An Ogg page is a 27-byte header, a segment table whose length is in byte 26, and a body
        // as long as the table's entries add up to. Edits must leave these alone, or the walk
        // loses the page boundaries.
        size_t size = 27 + ogg[at + 26];
        for (size_t i = 0; i < ogg[at + 26]; ++i) {
            size += ogg[at + 27 + i];
        }
        // The checksum is computed with its own field as zeros, so the old value is cleared first.
        poke(ogg, at + 22, 0, 4);
        uint32_t crc = 0;
        for (size_t i = at; i < at + size; ++i) {
            // Ogg's CRC-32 feeds the highest bit first, starts from 0 and inverts nothing at the
            // end, unlike the zlib one.
            crc ^= static_cast<uint32_t>(ogg[i]) << 24;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
            }
        }
        poke(ogg, at + 22, crc, 4);
        at += size;
    }
    return ogg;
}

TEST_F(AudioClipTest, HostileFilesAreRefusedFromTheirHeadersBeforeAnyDecoderSeesThem) {
    const std::vector<uint8_t> ogg = fileBytes(VORNEX_FIXTURES_DIR "/audio/tone.ogg");
    ASSERT_EQ(ogg.size(), 3886u) << "the page offsets below are this file's";
    // The first page is 58 bytes: 27 of header, 1 table entry and the 30-byte Vorbis
    // identification packet. That packet starts at byte 28, where the Opus case writes.
    constexpr size_t kSecondPage = 58;
    const std::vector<uint8_t> wav = sineWav(1, 22050, 16, 100);
    auto wavWith = [&](size_t at, uint64_t value, int size) {
        std::vector<uint8_t> edited = wav;
        poke(edited, at, value, size);
        return edited;
    };
    // With the checksums put right, a refusal must come from the changed content. oggDamaged below
    // is edited without this step, so that its checksum is what fails.
    auto oggWith = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> edited = ogg;
        std::copy(bytes.begin(), bytes.end(), edited.begin() + static_cast<long>(at));
        return withPageChecksums(edited);
    };
    // A file of another kind went to every decoder SDL_mixer has, and some of them take
    // almost any bytes.
    std::vector<uint8_t> junkThenOgg(2580 - 200);
    for (size_t i = 0; i < junkThenOgg.size(); ++i) {
        junkThenOgg[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    junkThenOgg.insert(junkThenOgg.end(), ogg.begin(), ogg.begin() + 200);
    std::vector<uint8_t> oversized = sineWav(2, 44100, 16, 0);
    oversized.resize(AudioClip::kMaxFileBytes + 2);
    poke(oversized, 40, oversized.size() - 44, 4);
    // Eight-bit samples at 8 kHz grow elevenfold at the clip format.
    const std::vector<uint8_t> growsTooMuch = sineWav(1, 8000, 8, 5'000'000);
    std::vector<uint8_t> fmtRenamed = wav;
    // Byte 15 is the space in "fmt ", so the data chunk is met with no format chunk before it.
    fmtRenamed[15] = 'X';
    std::vector<uint8_t> oggThenJunk = ogg;
    oggThenJunk.insert(oggThenJunk.end(), {'j', 'u', 'n', 'k'});
    std::vector<uint8_t> oggDamaged = ogg;
    oggDamaged[1000] ^= 0x40;

    struct HostileCase {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // 0xbc000000 is 3,154,116,608, far beyond the 244 bytes of `wav`. The second stream is made by
    // changing the low byte of the serial number, 14 bytes into the second page.
    const HostileCase cases[] = {
        {"junk, then an Ogg header", junkThenOgg, "neither a WAV (RIFF/WAVE) nor an Ogg Vorbis"},
        {"seven bytes", {'R', 'I', 'F', 'F', 1, 0, 0}, "not a WAV file"},
        {"samples claimed to 3 GB", wavWith(40, 0xbc000000u, 4), "run past the end"},
        {"a format chunk claimed of 3 GB", wavWith(16, 0xbc000000u, 4),
         "\"fmt \" chunk is damaged"},
        {"samples before their format", fmtRenamed, "before their format"},
        {"ADPCM samples", wavWith(20, 2, 2), "not of PCM samples"},
        {"24-bit samples", wavWith(34, 24, 2), "24-bit samples"},
        {"a sample rate of 0", wavWith(24, 0, 4), "sample rate of 0 Hz"},
        {"a file over the size cap", oversized, "larger than the"},
        {"samples that grow over the cap", growsTooMuch, "once decoded"},
        {"an Ogg page with a wrong checksum", oggDamaged, "damaged (checksum)"},
        {"bytes after the last Ogg page", oggThenJunk, "not an Ogg page at byte 3886"},
        {"Opus instead of Vorbis", oggWith(28, {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'}),
         "without Vorbis sound"},
        {"a second stream", oggWith(kSecondPage + 14, {0x55}), "more than one Ogg stream"},
        // The Vorbis library fails to set up such a codebook and, asked again as it plays,
        // divides by zero.
        {"a codebook whose code lengths overfill the code", oggWith(1452, {0x33}),
         "setup header is damaged (codebooks)"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The name ends in .wav for the Ogg cases too, so their messages show that the kind is
        // judged by the bytes.
        auto clip = AudioClip::decode("hostile.wav", c.bytes);
        ASSERT_FALSE(clip.ok());
        EXPECT_NE(clip.error().find("sound \"hostile.wav\": cannot decode it: "), std::string::npos)
            << clip.error();
        EXPECT_NE(clip.error().find(c.says), std::string::npos) << clip.error();
    }
}

TEST_F(AudioClipTest, ClipFromSamplesDropsAStrayHalfFrame) {
    // These 883 samples, taken as stereo, are 441 whole frames and one sample left over; 441
    // frames at 44100 Hz last 0.01 s.
    AudioClip clip("made", std::vector<int16_t>(2 * 441 + 1, 100));
    EXPECT_EQ(clip.frameCount(), 441u);
    EXPECT_DOUBLE_EQ(clip.length(), 0.01);
}

}  // namespace
