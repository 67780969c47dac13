#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "support/TestApp.h"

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
        testing_support::TestApp app;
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

}  // namespace

namespace {

/// A machine whose sound driver cannot open: the game goes on silently on the dummy driver.
TEST(AudioDeviceTest, WithoutADeviceTheGamePlaysSilentlyAndSaysSoOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing_support::TestApp app;
    engine::LogCapture log;
    app.scene().createObject("Camera").addComponent<engine::AudioListener>();
    auto& player = app.scene().createObject("Speaker").addComponent<engine::AudioPlayer>();
    player.setClip(std::make_shared<AudioClip>("tone", std::vector<int16_t>(44100, 800)));
    player.play();
    player.playOneShot(player.clip());
    EXPECT_EQ(log.count("audio: no sound device"), 1);
    EXPECT_EQ(engine::MixerDevice::driverName(), "dummy");
    EXPECT_EQ(engine::AudioSystem::of(app.app()).playRecord().size(), 2u);
    EXPECT_TRUE(player.isPlaying());
    app.app().runFor(0.6);
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
