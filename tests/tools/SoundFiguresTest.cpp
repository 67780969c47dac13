// The sound figures the synthesiser holds every sound to, checked on signals whose figures are
// known, and the shipped sounds measured as the game plays them: the effects at the music's
// loudness, nothing near clipping, the music with an open upper range and a small download.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "tools/sound_synth/SoundFigures.h"

namespace {

namespace fs = std::filesystem;
using sound_synth::Figures;
using sound_synth::SoundFigures;

constexpr int kRate = 44100;

/// `seconds` of a sine at `hz` and `amplitude`, after `delay` seconds of silence, with
/// `channels` equal channels.
std::vector<float> tone(double hz, double amplitude, double seconds, int channels,
                        double delay = 0) {
    std::vector<float> samples;
    const auto silent = static_cast<size_t>(delay * kRate);
    const auto sounding = static_cast<size_t>(seconds * kRate);
    for (size_t n = 0; n < silent + sounding; ++n) {
        const double t = static_cast<double>(n - silent) / kRate;
        const double value = n < silent ? 0.0 : amplitude * std::sin(2 * std::numbers::pi * hz * t);
        for (int c = 0; c < channels; ++c) {
            samples.push_back(static_cast<float>(value));
        }
    }
    return samples;
}

/// `samples` followed by silence up to `seconds` in all.
std::vector<float> withSilenceTo(double seconds, std::vector<float> samples, int channels) {
    samples.resize(static_cast<size_t>(seconds * kRate) * static_cast<size_t>(channels), 0.0f);
    return samples;
}

struct SignalCase {
    const char* name;
    std::vector<float> samples;
    int channels;
    Figures expected;
    /// Allowed error of the levels in dB, of the share, of the frequency in Hz, of the time.
    double dbError, shareError, hzError, msError;

    friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }
};

class SoundFiguresSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SoundFiguresSignalTest, MeasuresWhatTheSignalIs) {
    const SignalCase& c = GetParam();
    const Figures f = SoundFigures::measure(c.samples, c.channels, kRate);
    const Figures& e = c.expected;
    EXPECT_NEAR(f.peakDb, e.peakDb, c.dbError);
    EXPECT_NEAR(f.rmsDb, e.rmsDb, c.dbError);
    EXPECT_NEAR(f.loudnessDb, e.loudnessDb, c.dbError);
    EXPECT_NEAR(f.loudestDb, e.loudestDb, c.dbError);
    EXPECT_NEAR(f.shareAbove2k, e.shareAbove2k, c.shareError);
    EXPECT_NEAR(f.rolloffHz, e.rolloffHz, c.hzError);
    EXPECT_NEAR(f.attackMs, e.attackMs, c.msError);
}

// A full-scale 1 kHz sine on both speakers is 0 dB of K-weighted loudness (BS.1770 puts one
// channel of it at -3.01); a mono sound plays on both and measures the same.
INSTANTIATE_TEST_SUITE_P(
    Signals, SoundFiguresSignalTest,
    testing::Values(
        SignalCase{"FullScale1kStereo",
                   tone(1000, 1, 1, 2),
                   2,
                   {0, -3.01, 0, 0, 0, 1000, 0},
                   0.1,
                   0.01,
                   15,
                   3},
        SignalCase{"FullScale1kMono",
                   tone(1000, 1, 1, 1),
                   1,
                   {0, -3.01, 0, 0, 0, 1000, 0},
                   0.1,
                   0.01,
                   15,
                   3},
        SignalCase{"HalfScale1k",
                   tone(1000, 0.5, 1, 2),
                   2,
                   {-6.02, -9.03, -6.02, -6.02, 0, 1000, 0},
                   0.1,
                   0.01,
                   15,
                   3},
        // K-weighting lifts the top: 5 kHz reads about 3.6 dB above its level.
        SignalCase{"Bright5k",
                   tone(5000, 0.5, 1, 2),
                   2,
                   {-6.02, -9.03, -2.4, -2.4, 1, 5000, 0},
                   0.4,
                   0.01,
                   15,
                   3},
        // 20 ms in a second: the loudest 100 ms hold all of it, the whole second a fiftieth.
        SignalCase{"ShortBurst",
                   withSilenceTo(1, tone(1000, 1, 0.02, 2, 0.49), 2),
                   2,
                   {0, -20.0, -17.0, -7.0, 0, 1000, 490},
                   0.3,
                   0.05,
                   80,
                   3}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST(SoundFiguresTest, SilenceHasNoLevelAndNoBand) {
    const Figures f = SoundFigures::measure(std::vector<float>(kRate, 0.0f), 1, kRate);
    EXPECT_TRUE(std::isinf(f.peakDb) && f.peakDb < 0);
    EXPECT_TRUE(std::isinf(f.loudnessDb) && f.loudnessDb < 0);
    EXPECT_EQ(f.shareAbove2k, 0);
    EXPECT_EQ(f.rolloffHz, 0);
    const Figures none = SoundFigures::measure({}, 2, kRate);
    EXPECT_TRUE(std::isinf(none.rmsDb));
}

// ---- the shipped sounds -------------------------------------------------------------------

const fs::path kBuild = VORNEX_BUILD_DIR;

/// A built sound decoded as the game decodes it (stereo at 44.1 kHz), in -1 to 1.
std::vector<float> decoded(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto clip = engine::AudioClip::decode(file.filename().string(), bytes);
    if (!clip.ok()) {
        ADD_FAILURE() << file << ": " << clip.error();
        return {};
    }
    std::vector<float> samples;
    for (int16_t s : (*clip)->samples()) {
        samples.push_back(static_cast<float>(s) / 32768.0f);
    }
    return samples;
}

Figures musicFigures() {
    return SoundFigures::measure(decoded(kBuild / "assets/sounds/common/bgm.ogg"),
                                 engine::AudioClip::kChannels, kRate);
}

TEST(ShippedSoundsTest, TheMusicIsBrightLoudEnoughUnclippedAndSmall) {
    const Figures music = musicFigures();
    EXPECT_LE(music.peakDb, -1) << "headroom over the codec's overshoot";
    EXPECT_NEAR(music.loudnessDb, -18, 1);
    EXPECT_GE(music.shareAbove2k, 0.05) << "a phone speaker needs the upper range";
    EXPECT_GE(music.rolloffHz, 2000);
    EXPECT_LT(fs::file_size(kBuild / "assets/sounds/common/bgm.ogg"), 500'000u);
}

class ShippedEffectTest : public testing::TestWithParam<const char*> {};

TEST_P(ShippedEffectTest, IsHeardOverTheMusicWithAQuickAttackAndHeadroom) {
    const Figures music = musicFigures();
    const fs::path file = kBuild / "StreamingAssets/Sounds" / GetParam();
    const Figures effect =
        SoundFigures::measure(decoded(file), engine::AudioClip::kChannels, kRate);
    EXPECT_LE(std::abs(effect.loudestDb - music.loudnessDb), 6)
        << "its loudest 100 ms " << effect.loudestDb << " dB against the music's "
        << music.loudnessDb << " dB";
    EXPECT_LE(effect.peakDb, -1);
    EXPECT_LE(effect.attackMs, 10) << "it speaks at once";
    EXPECT_GE(effect.shareAbove2k, 0.04);
    EXPECT_GE(effect.rolloffHz, 2000);
}

INSTANTIATE_TEST_SUITE_P(Effects, ShippedEffectTest,
                         testing::Values("move.wav", "win.wav", "loss.wav", "taskOver.wav"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

/// The pitch of a sound's first 60 ms, from where its left channel crosses zero upward
/// (the accent's fundamental leads its partials, so it decides the crossings).
double pitchHz(const std::vector<float>& stereo) {
    const size_t frames = std::min(stereo.size() / 2, static_cast<size_t>(0.06 * kRate));
    int crossings = 0;
    size_t first = 0;
    size_t last = 0;
    for (size_t n = 1; n < frames; ++n) {
        if (stereo[2 * (n - 1)] < 0 && stereo[2 * n] >= 0) {
            first = crossings == 0 ? n : first;
            last = n;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(kRate) / (last - first) : 0;
}

/// A merge's accent rises with the merged value, a pentatonic step per doubling from G5 (784
/// Hz) at 4 to two octaves up at 4096, and is heard as the move's companion: no louder than
/// the move, quick, with headroom.
TEST(ShippedSoundsTest, TheMergeAccentRisesWithTheMergedValue) {
    const int steps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
    const Figures move = SoundFigures::measure(decoded(kBuild / "StreamingAssets/Sounds/move.wav"),
                                               engine::AudioClip::kChannels, kRate);
    double lower = 0;
    int value = 4;
    for (int step : steps) {
        SCOPED_TRACE("merge" + std::to_string(value) + ".wav");
        const std::vector<float> accent =
            decoded(kBuild / "StreamingAssets/Sounds" / ("merge" + std::to_string(value) + ".wav"));
        const double pitch = pitchHz(accent);
        EXPECT_NEAR(pitch, 784 * std::pow(2.0, step / 12.0),
                    784 * std::pow(2.0, step / 12.0) * 0.02);
        EXPECT_GT(pitch, lower);
        const Figures figures = SoundFigures::measure(accent, engine::AudioClip::kChannels, kRate);
        EXPECT_LE(figures.loudestDb, move.loudestDb);
        EXPECT_LE(figures.peakDb, -1);
        EXPECT_LE(figures.attackMs, 10);
        lower = pitch;
        value *= 2;
    }
}

}  // namespace
