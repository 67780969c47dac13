#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/SoundMixer.h"

namespace {

using engine::SoundMixer;

constexpr size_t kBlock = 256;

/// A mono tone of `seconds` at `level` (0 to 1 of full scale), starting at its crest so
/// that several started together add up at once.
std::vector<int16_t> tone(double level, double hertz, double seconds) {
    const auto frames = static_cast<size_t>(seconds * SoundMixer::kSampleRate);
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double phase =
            2 * 3.141592653589793 * hertz * static_cast<double>(i) / SoundMixer::kSampleRate;
        samples[i] = static_cast<int16_t>(std::lround(level * 32767 * std::cos(phase)));
    }
    return samples;
}

/// `seconds` of the mix, block by block as the device asks for it.
std::vector<int16_t> mixFor(SoundMixer& mixer, double seconds) {
    const auto blocks = static_cast<size_t>(seconds * SoundMixer::kSampleRate / kBlock);
    std::vector<int16_t> out(blocks * kBlock * SoundMixer::kChannels);
    for (size_t block = 0; block < blocks; ++block) {
        mixer.mix(out.data() + block * kBlock * SoundMixer::kChannels, kBlock);
    }
    return out;
}

int peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

/// However many effects pile up, no sample reaches full scale, and the pile is turned down
/// no further than it must be: it still reaches the ceiling.
TEST(SoundMixerTest, APileOfEffectsStaysUnderFullScale) {
    struct Case {
        const char* name;
        int effects;
        double level;
        /// Frames between one effect's start and the next.
        size_t stagger;
    };
    const Case cases[] = {
        {"two at -1 dBFS together", 2, 0.89, 0},
        {"eight loud ones together", 8, 0.8, 0},
        {"eight a block apart, in step", 8, 0.8, kBlock},
        {"sixteen quiet ones together", 16, 0.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tone that repeats every 128 frames: starts a block apart stay in step and add up.
        const std::vector<int16_t> loud = tone(c.level, SoundMixer::kSampleRate / 128.0, 0.3);
        SoundMixer mixer;
        std::vector<int16_t> out;
        for (int i = 0; i < c.effects; ++i) {
            mixer.add(loud.data(), loud.size(), 1, 1.0f, false);
            // Staggered starts: the mix goes on between them.
            const std::vector<int16_t> part =
                mixFor(mixer, static_cast<double>(c.stagger) / SoundMixer::kSampleRate);
            out.insert(out.end(), part.begin(), part.end());
        }
        const std::vector<int16_t> rest = mixFor(mixer, 0.4);
        out.insert(out.end(), rest.begin(), rest.end());
        const int peak = peakOf(out);
        EXPECT_LT(peak, 32767);
        EXPECT_GE(peak, static_cast<int>(SoundMixer::kCeiling * 32767) - 1);
    }
}

/// One sound under the ceiling reaches the device sample for sample, also right after a pile
/// has been held down: the limiter gives its gain back.
TEST(SoundMixerTest, ASoundUnderTheCeilingPassesUntouchedOnceAPileHasPassed) {
    const std::vector<int16_t> loud = tone(0.8, 440, 0.1);
    const std::vector<int16_t> move = tone(0.5, 660, 0.2);
    SoundMixer mixer;
    for (int i = 0; i < 4; ++i) {
        mixer.add(loud.data(), loud.size(), 1, 1.0f, false);
    }
    mixFor(mixer, 0.1);
    EXPECT_LT(mixer.limiterGain(), 0.5f);
    // Ten release times later the gain is back.
    mixFor(mixer, 10 * SoundMixer::kReleaseSeconds);
    mixer.add(move.data(), move.size(), 1, 0.5f, false);
    const std::vector<int16_t> out = mixFor(mixer, 0.2);
    EXPECT_FLOAT_EQ(mixer.limiterGain(), 1.0f);
    size_t differing = 0;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        const auto expected = static_cast<int16_t>(std::lround(move[i] * 0.5f));
        differing += out[2 * i] != expected || out[2 * i + 1] != expected ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
