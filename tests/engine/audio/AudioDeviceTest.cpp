#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerDevice.h"
#include "support/engine/EngineTestApp.h"
#include "support/engine/Patience.h"

namespace {

using engine::AudioClip;

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<AudioClip> builtSound(const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(VORNEX_BUILD_DIR) / relative;
    auto clip = AudioClip::decode(path.filename().string(), readFile(path));
    EXPECT_TRUE(clip.ok()) << relative << ": " << (clip.ok() ? "" : clip.error())
                           << " (the build synthesises it)";
    return clip.ok() ? clip.value() : nullptr;
}

/// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

/// Root mean square of the left and right samples of frames [first, last).
double rms(const std::vector<int16_t>& samples, size_t first, size_t last) {
    double sum = 0;
    for (size_t i = first * 2; i < last * 2 && i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return last > first ? std::sqrt(sum / static_cast<double>((last - first) * 2)) : 0;
}

void writeWav(const std::filesystem::path& path, const std::vector<uint8_t>& pcm) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>(value >> (8 * i)));
    };
    out.write("RIFF", 4);
    put(static_cast<uint32_t>(36 + pcm.size()), 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(AudioClip::kSampleRate, 4);
    put(AudioClip::kSampleRate * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(static_cast<uint32_t>(pcm.size()), 4);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
}

/// Plays the game's music with effects over it through SDL's disk driver, in real time, then
/// mutes the listener; the mix SDL wrote must carry sound, and silence once muted. The mix is
/// kept as test-audio-mix.wav in the build folder, to be listened to.
TEST(AudioDeviceTest, MusicAndEffectsReachTheDeviceAndTheListenerMutesThem) {
    testing_support::TempFolder folder;
    const std::filesystem::path raw = folder.path() / "mix.raw";
    std::vector<uint8_t> pcm;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        testing_support::EngineTestApp app;
        auto& listener = app.scene().createObject("Camera").addComponent<engine::AudioListener>();
        auto& music = app.scene().createObject("Music").addComponent<engine::AudioPlayer>();
        auto& effects = app.scene().createObject("Effects").addComponent<engine::AudioPlayer>();
        auto bgm = builtSound("assets/sounds/common/bgm.ogg");
        auto move = builtSound("StreamingAssets/Sounds/move.wav");
        auto win = builtSound("StreamingAssets/Sounds/win.wav");
        ASSERT_TRUE(bgm && move && win);
        ASSERT_EQ(engine::MixerDevice::driverName(), "disk");

        music.setClip(bgm);
        music.setLoop(true);
        music.play();
        effects.playOneShot(win);
        // 1.5 s with a move every quarter second, frame by frame at the pace of the wall clock
        // (the disk driver writes in real time), then half a second muted.
        for (int frame = 0; frame < 120; ++frame) {
            if (frame < 90 && frame % 15 == 0) {
                effects.playOneShot(move, 0.8f);
            }
            if (frame == 90) {
                listener.setEnabled(false);
            }
            app.app().step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    pcm = readFile(raw);
    ASSERT_GT(pcm.size(), 4u * AudioClip::kSampleRate) << "about two seconds of output expected";
    writeWav(std::filesystem::path(VORNEX_BUILD_DIR) / "test-audio-mix.wav", pcm);

    std::vector<int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    const size_t frames = samples.size() / 2;
    const size_t rate = AudioClip::kSampleRate;
    const double playing = rms(samples, rate / 5, rate * 6 / 5);
    const double muted = rms(samples, frames - rate / 5, frames);
    EXPECT_GT(playing, 300.0) << "about -40 dBFS or louder while playing";
    EXPECT_LT(muted, 1.0) << "nothing is heard while the listener is disabled";
}

/// The music is streamed from its compressed file as it plays. What the device receives across
/// the loop's join must be the clip's own samples, the end running straight into the start:
/// a gap, a repeated block or the encoder's pre-roll there would be heard as a click. A volume
/// change must reach the streamed music too. The disk driver runs unpaced here, so the 24 s
/// loop plays through in a moment.
TEST(AudioDeviceTest, StreamedMusicLoopsWithoutASeamInWhatTheDevicePlays) {
    testing_support::TempFolder folder;
    const std::filesystem::path raw = folder.path() / "music.raw";
    std::vector<int16_t> clipSamples;
    std::vector<int16_t> played;
    size_t halfVolumeEnd = 0;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        ScopedEnv unpaced("SDL_DISKAUDIODELAY", "0");
        testing_support::EngineTestApp app;
        app.scene().createObject("Camera").addComponent<engine::AudioListener>();
        auto& music = app.scene().createObject("Music").addComponent<engine::AudioPlayer>();
        auto bgm = builtSound("assets/sounds/common/bgm.ogg");
        ASSERT_TRUE(bgm);
        ASSERT_TRUE(bgm->streamed()) << "a long loop is not kept decoded";
        ASSERT_EQ(engine::MixerDevice::driverName(), "disk");
        music.setClip(bgm);
        music.setLoop(true);
        // The unpaced device writes silence as fast as it can until the music starts, and
        // mixes a few blocks ahead of what it has written: every wait below counts from what
        // was written when the change had been made, plus that margin. The music starts
        // only once play() has opened its stream, which takes far longer under an emulator.
        const auto framesWritten = [&] {
            std::error_code error;
            const std::uintmax_t bytes = std::filesystem::file_size(raw, error);
            return error ? std::uintmax_t{0} : bytes / 4;
        };
        constexpr std::uintmax_t kMixedAhead = 8 * 4096;
        music.play();
        const std::uintmax_t afterPlay = framesWritten();

        // Past the join, then on at half volume for a while. The device thread decodes as fast
        // as it can; on a loaded machine under the sanitizers that can take many times the
        // clip's length, so the bound only keeps a stuck device from waiting for CTest's limit.
        const auto playUntil = [&](std::uintmax_t frames) {
            const auto deadline = std::chrono::steady_clock::now() +
                                  testing_support::patient(std::chrono::seconds(50));
            std::error_code error;
            while (std::filesystem::file_size(raw, error) < frames * 4) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    return false;
                }
                app.app().step(1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        };
        ASSERT_TRUE(playUntil(afterPlay + bgm->frameCount() + 2 * 44100 + kMixedAhead))
            << "the device stopped writing";
        // Counted from once the frame has handed the new volume to the mixer: the device goes
        // on writing while the main thread waits for the processor on a loaded machine.
        music.setVolume(0.5f);
        app.app().step(1.0 / 60.0);
        const std::uintmax_t halfVolumeSet = framesWritten();
        ASSERT_TRUE(playUntil(halfVolumeSet + 2 * 44100 + kMixedAhead))
            << "the device stopped writing";
        // What follows, up to the device's closing, is silence after the music stops.
        halfVolumeEnd = framesWritten() * 2;
        EXPECT_TRUE(music.isPlaying());
        clipSamples = bgm->samples();
    }
    const std::vector<uint8_t> pcm = readFile(raw);
    played.resize(pcm.size() / 2);
    std::memcpy(played.data(), pcm.data(), played.size() * 2);
    const size_t length = clipSamples.size();
    ASSERT_EQ(length, 24u * 44100 * 2) << "exactly its 24 seconds, no padding at either end";
    ASSERT_GT(played.size(), length + 2 * 44100) << "the device did not play past the join";

    // The music starts on some buffer after the device opened: find where.
    const size_t probe = 4096;
    size_t start = 0;
    while (start + probe < played.size() - length &&
           !std::equal(clipSamples.begin(), clipSamples.begin() + probe, played.begin() + start)) {
        start += 2;
    }
    ASSERT_LT(start + probe, played.size() - length) << "the clip's start was never played";
    // One second either side of the join, sample for sample.
    size_t mismatches = 0;
    for (size_t i = length - 2 * 44100; i < length + 2 * 44100; ++i) {
        mismatches += played[start + i] != clipSamples[i % length] ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0u);
    // The last second before the mark was played at half the volume.
    ASSERT_LE(halfVolumeEnd, played.size());
    size_t offVolume = 0;
    for (size_t i = halfVolumeEnd - 2 * 44100; i < halfVolumeEnd; ++i) {
        const int expected = clipSamples[(i - start) % length] / 2;
        offVolume += std::abs(played[i] - expected) > 1 ? 1 : 0;
    }
    EXPECT_EQ(offVolume, 0u);
}

/// A move's sound must start on the beat: it goes into the very next block the device
/// writes after the play call, and the device's blocks are short, so the wait for the next
/// one (and the one playing meanwhile) stays far under the 30 ms a player notices. Counted in
/// the frames SDL's disk driver writes at its own real-time pace.
TEST(AudioDeviceTest, AnEffectStartsInTheNextShortBlockAfterItsPlayCall) {
    testing_support::TempFolder folder;
    const std::filesystem::path raw = folder.path() / "onset.raw";
    const auto framesWritten = [&] {
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(raw, error);
        return error ? std::uintmax_t{0} : bytes / 4;
    };
    std::uintmax_t before = 0;
    std::uintmax_t after = 0;
    size_t largestBlock = 0;
    auto tone = std::make_shared<AudioClip>("tone", std::vector<int16_t>(4410, 6000), 1);
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        testing_support::EngineTestApp app;
        app.scene().createObject("Camera").addComponent<engine::AudioListener>();
        auto& player = app.scene().createObject("Speaker").addComponent<engine::AudioPlayer>();
        auto& audio = engine::AudioSystem::of(app.app().runtime());
        ASSERT_TRUE(audio.openDevice());
        ASSERT_EQ(engine::MixerDevice::driverName(), "disk");
        const auto waitFor = [&](std::uintmax_t frames) {
            const auto deadline = std::chrono::steady_clock::now() +
                                  testing_support::patient(std::chrono::seconds(20));
            while (framesWritten() < frames) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        };
        ASSERT_TRUE(waitFor(2048)) << "the device does not write";
        before = framesWritten();
        player.playOneShot(tone);
        after = framesWritten();
        ASSERT_TRUE(waitFor(after + tone->frameCount() + 2048)) << "the device stopped writing";
        largestBlock = audio.mixer().largestBlock();
    }
    const std::vector<uint8_t> pcm = readFile(raw);
    std::vector<int16_t> played(pcm.size() / 2);
    std::memcpy(played.data(), pcm.data(), played.size() * 2);
    const auto onset = static_cast<std::uintmax_t>(std::find_if(played.begin(), played.end(),
                                                                [](int16_t s) { return s != 0; }) -
                                                   played.begin()) /
                       2;
    ASSERT_LT(onset, played.size() / 2) << "the sound was never played";
    EXPECT_GE(onset, before);
    // The block being mixed as the call came may still end before the sound begins.
    EXPECT_LE(onset, after + largestBlock);
    // Two blocks, the one playing and the one that starts the sound: 11.6 ms at 44.1 kHz.
    EXPECT_LE(2 * largestBlock, 512u);
    EXPECT_GT(largestBlock, 0u);
}

/// Eight loud effects started in one frame, as a burst of swipes piles them up, reach the
/// device without one sample at full scale, yet loud: turned down only as far as they must be.
TEST(AudioDeviceTest, EightOverlappingEffectsNeverReachFullScale) {
    testing_support::TempFolder folder;
    const std::filesystem::path raw = folder.path() / "pile.raw";
    std::vector<int16_t> crest(8820);
    for (size_t i = 0; i < crest.size(); ++i) {
        crest[i] = static_cast<int16_t>(i % 100 < 50 ? 26000 : -26000);
    }
    auto loud = std::make_shared<AudioClip>("loud", crest, 1);
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
        ScopedEnv unpaced("SDL_DISKAUDIODELAY", "0");
        testing_support::EngineTestApp app;
        app.scene().createObject("Camera").addComponent<engine::AudioListener>();
        auto& player = app.scene().createObject("Speaker").addComponent<engine::AudioPlayer>();
        for (int i = 0; i < 8; ++i) {
            player.playOneShot(loud);
        }
        const auto deadline =
            std::chrono::steady_clock::now() + testing_support::patient(std::chrono::seconds(20));
        std::error_code error;
        while (std::filesystem::file_size(raw, error) < 8 * crest.size() * 4 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const std::vector<uint8_t> pcm = readFile(raw);
    ASSERT_GE(pcm.size(), 8 * crest.size() * 4) << "the device stopped writing";
    std::vector<int16_t> played(pcm.size() / 2);
    std::memcpy(played.data(), pcm.data(), played.size() * 2);
    const auto atFullScale = std::count_if(played.begin(), played.end(),
                                           [](int16_t s) { return s >= 32767 || s <= -32767; });
    const int peak =
        std::abs(*std::max_element(played.begin(), played.end(), [](int16_t a, int16_t b) {
            return std::abs(static_cast<int>(a)) < std::abs(static_cast<int>(b));
        }));
    EXPECT_EQ(atFullScale, 0);
    EXPECT_GT(peak, 30000);
}

}  // namespace

namespace {

/// A machine whose sound driver cannot open: the game goes on silently on the dummy driver.
TEST(AudioDeviceTest, WithoutADeviceTheGamePlaysSilentlyAndSaysSoOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing_support::EngineTestApp app;
    engine::LogCapture log;
    app.scene().createObject("Camera").addComponent<engine::AudioListener>();
    auto& player = app.scene().createObject("Speaker").addComponent<engine::AudioPlayer>();
    player.setClip(std::make_shared<AudioClip>("tone", std::vector<int16_t>(44100, 800)));
    player.play();
    player.playOneShot(player.clip());
    EXPECT_EQ(log.count("audio: no sound device"), 1);
    EXPECT_EQ(engine::MixerDevice::driverName(), "dummy");
    EXPECT_EQ(engine::AudioSystem::of(app.app().runtime()).playRecord().size(), 2u);
    EXPECT_TRUE(player.isPlaying());
    app.app().runFor(0.6);
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
