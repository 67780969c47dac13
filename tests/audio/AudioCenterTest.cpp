/*
 * Checks how AudioCenter registers, loads, plays and unloads short effects, using an AudioRig that
 * puts the files on disk and records what is played. Names enter soundDic as soon as the component
 * is created, while clips reach audioDic only later, so most tests call settle before they play
 * anything. The outcome is read from the two maps, the rig's play record and its log. The last
 * tests put missing, damaged, special or oversized files in place of an effect and expect silence
 * for that one alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include <sys/stat.h>

#include "AudioRig.h"
#include "engine/audio/AudioPlayer.h"

namespace {

const char* const kEffects[] = {"move.wav", "win.wav", "loss.wav", "taskOver.wav"};

/// An AudioCenter on its own object in the first scene, with the given effects on disk.
class AudioCenterTest : public ::testing::Test {
protected:
    // A derived fixture passes a shorter list to leave effects out of the folder.
    explicit AudioCenterTest(std::vector<std::string> effects = {"move.wav", "win.wav", "loss.wav",
                                                                 "taskOver.wav"})
        : m_rig(std::move(effects)) {}

    AudioCenter& create() {
        auto& center =
            m_rig.app().runtime().scene().createObject("Sounds").addComponent<AudioCenter>();
        return center;
    }
    engine::AudioPlayer& effectsPlayer(AudioCenter& center) { return *center.audioSource; }

    AudioRig m_rig;
};

TEST_F(AudioCenterTest, SoundIdsAreAStableHashOfTheName) {
    // These are the published 32-bit FNV-1a values. The IDs are signed, so a hash with the top bit
    // set turns negative: 0xe40c292c becomes -468965076.
    EXPECT_EQ(AudioCenter::SoundId(""), static_cast<int32_t>(0x811c9dc5u));
    EXPECT_EQ(AudioCenter::SoundId("a"), static_cast<int32_t>(0xe40c292cu));
    EXPECT_EQ(AudioCenter::SoundId("foobar"), static_cast<int32_t>(0xbf9cf968u));
    std::set<int32_t> ids;
    for (const char* name : kEffects) {
        ids.insert(AudioCenter::SoundId(name));
    }
    // The set drops duplicates, so a size of four proves that no two effect names collide.
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(AudioCenterTest, CreationRegistersTheFourEffectsAtOnceAndLoadsThemSoonAfter) {
    AudioCenter& center = create();
    EXPECT_EQ(AudioCenter::instance().get(), &center);
    ASSERT_NE(center.audioSource.get(), nullptr);
    EXPECT_EQ(&center.audioSource->sceneObject(), &center.sceneObject());
    // No frame has been stepped since creation, so this sees the names before any clip has to be
    // there.
    for (const char* name : kEffects) {
        ASSERT_TRUE(center.soundDic.contains(name)) << name;
        EXPECT_EQ(center.soundDic.at(name), AudioCenter::SoundId(name));
    }
    m_rig.settle();
    ASSERT_EQ(center.audioDic.size(), 4u);
    for (const char* name : kEffects) {
        const auto& clip = center.audioDic.at(AudioCenter::SoundId(name));
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->length(), 0.05) << name;
        EXPECT_LT(clip->length(), 5.0) << name << " is a short effect";
        int peak = 0;
        for (int16_t sample : clip->samples()) {
            // The sample is widened to int first, because the magnitude of -32768 does not fit in
            // 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        // Well below full scale, the move (heard on every swipe) more so than the others. The
        // move is set to the music's loudness so it carries over it; its peak follows.
        EXPECT_LT(peak, std::string(name) == "move.wav" ? 32768 / 3 : 32768 / 2) << name;
    }
}

TEST_F(AudioCenterTest, TheFourPlayFormsSetTheOneShotScaleOrLoopThePlayer) {
    AudioCenter& center = create();
    m_rig.settle();
    // A one-shot's volume is the player's volume times the scale, so 0.8 with a scale of 0.5 gives
    // 0.4. The form with two sides uses their mean: 0.2 and 0.6 give 0.4, and times 0.8 that is
    // 0.32.
    effectsPlayer(center).setVolume(0.8f);
    struct Case {
        const char* label;
        void (*play)(AudioCenter&);
        float volume;
    };
    const Case cases[] = {
        {"name only", [](AudioCenter& c) { c.playSound("move.wav"); }, 0.8f},
        {"with a scale", [](AudioCenter& c) { c.playSound("move.wav", 0.5f); }, 0.4f},
        {"loop off", [](AudioCenter& c) { c.playSound("move.wav", 0.25f, false); }, 0.2f},
        {"two sides", [](AudioCenter& c) { c.playSound("move.wav", 0.2f, 0.6f, 9, 1, 2.0f); },
         0.32f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.play(center);
        const auto& entry = m_rig.record().back();
        EXPECT_EQ(entry.clip, "move.wav");
        EXPECT_TRUE(entry.oneShot);
        EXPECT_FLOAT_EQ(entry.volume, c.volume);
        EXPECT_FLOAT_EQ(entry.pitch, 1.0f) << "the rate has no effect";
    }
    // No frame runs between the four plays, so all their voices are still there to be counted.
    EXPECT_EQ(m_rig.audio().voiceCount(), 4u) << "one-shots overlap";

    // With looping on, the value replaces the player's own volume instead of scaling it: the
    // result is 0.3, not 0.8 times 0.3.
    center.playSound("win.wav", 0.3f, true);
    const auto& looped = m_rig.record().back();
    EXPECT_FALSE(looped.oneShot);
    EXPECT_TRUE(looped.loop);
    EXPECT_FLOAT_EQ(looped.volume, 0.3f);
    EXPECT_EQ(effectsPlayer(center).clip()->name(), "win.wav");
    EXPECT_TRUE(effectsPlayer(center).loop()) << "the player keeps the settings";
    EXPECT_FLOAT_EQ(effectsPlayer(center).volume(), 0.3f);
}

TEST_F(AudioCenterTest, UnloadReleasesTheClipButKeepsTheName) {
    AudioCenter& center = create();
    m_rig.settle();
    const int32_t id = AudioCenter::SoundId("win.wav");
    center.playSound("win.wav");
    center.unloadSound(id);
    EXPECT_FALSE(center.audioDic.contains(id));
    EXPECT_TRUE(center.soundDic.contains("win.wav"));
    EXPECT_TRUE(effectsPlayer(center).isPlaying()) << "what was playing plays on";

    // Clearing the log makes the count below cover only plays made after the unload; two of them
    // must give one message.
    m_rig.log.clear();
    center.playSound("win.wav");
    center.playSound("win.wav");
    EXPECT_EQ(m_rig.log.count("AudioCenter: sound \"win.wav\" was unloaded; it stays silent"), 1);
    // The clip is already gone, so this second unload only logs a message with the ID.
    center.unloadSound(id);
    EXPECT_TRUE(m_rig.log.contains("unloadSound(" + std::to_string(id) +
                                   "): no clip is loaded under this ID"));

    center.loadSound("win.wav");
    m_rig.settle();
    EXPECT_TRUE(center.audioDic.contains(id)) << "a sound can be loaded again";
}

TEST_F(AudioCenterTest, UnknownAndNotYetLoadedNamesPlayNothingAndSaySo) {
    AudioCenter& center = create();
    // Played before settle on purpose, while the clip is still being loaded.
    center.playSound("move.wav");
    EXPECT_TRUE(m_rig.log.contains("AudioCenter: sound \"move.wav\" is still loading; not played"));
    m_rig.settle();
    for (int i = 0; i < 3; ++i) {
        center.playSound("boom.wav");
    }
    EXPECT_EQ(m_rig.log.count("AudioCenter: no sound named \"boom.wav\" is registered"), 1)
        << "said once, not on every play";
    for (const auto& entry : m_rig.record()) {
        EXPECT_NE(entry.clip, "boom.wav");
    }
}

TEST_F(AudioCenterTest, ASecondAudioCenterRemovesItself) {
    AudioCenter& first = create();
    engine::SceneObject& other = m_rig.app().runtime().scene().createObject("More");
    other.addComponent<AudioCenter>();
    // The second component is looked for only after these frames, and the player it might have
    // brought along must be gone too.
    m_rig.settle();
    EXPECT_EQ(AudioCenter::instance().get(), &first);
    EXPECT_EQ(other.getComponent<AudioCenter>(), nullptr);
    EXPECT_EQ(other.getComponent<engine::AudioPlayer>(), nullptr);
}

/// The streamed-assets folder without move.wav and with a damaged win.wav.
class AudioCenterBadFilesTest : public AudioCenterTest {
protected:
    // The base constructor has already made the sounds folder through the rig, so the damaged file
    // can be written into it here, before a test creates the AudioCenter.
    AudioCenterBadFilesTest() : AudioCenterTest({"loss.wav", "taskOver.wav"}) {
        // The explicit length of 16 keeps the zero bytes; without it the string would end after
        // the fifth character.
        const std::string damaged("RIFF\x10\0\0\0WAVEjunk", 16);
        std::ofstream(m_rig.soundsFolder() / "win.wav", std::ios::binary) << damaged;
    }
};

TEST_F(AudioCenterBadFilesTest, AMissingOrDamagedEffectStaysRegisteredSilentAndIsReported) {
    AudioCenter& center = create();
    m_rig.settle();
    EXPECT_EQ(center.audioDic.size(), 2u) << "the good effects still load";
    EXPECT_TRUE(center.soundDic.contains("move.wav"));
    EXPECT_TRUE(center.soundDic.contains("win.wav"));
    EXPECT_FALSE(m_rig.log.contains("move.wav")) << "a missing file is not reported on load";
    EXPECT_TRUE(m_rig.log.contains("sound \"win.wav\": cannot decode it"));

    for (int i = 0; i < 3; ++i) {
        center.playSound("move.wav");
    }
    EXPECT_EQ(m_rig.log.count("AudioCenter: sound \"move.wav\" could not be loaded from file://"),
              1);
    center.playSound("loss.wav");
    // The three silent plays above left no record, so the good effect is the only entry.
    ASSERT_EQ(m_rig.record().size(), 1u);
    EXPECT_EQ(m_rig.record()[0].clip, "loss.wav");
}

/// Writes the header of a 16-bit stereo WAV file whose samples run to `bytes` in all, and
/// makes the file that long without writing the samples (a sparse file).
void writeLongWav(const std::filesystem::path& file, uint64_t bytes) {
    // Appends the lowest `size` bytes of the value, least significant first, as WAV requires:
    // 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
    auto put = [](std::string& out, uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            out.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    std::string header = "RIFF";
    // The RIFF size leaves out the first 8 bytes, and the data size below leaves out the whole
    // 44-byte header. For 17 MiB (17825792 bytes) they are 17825784 and 17825748.
    put(header, bytes - 8, 4);
    header += "WAVEfmt ";
    // The format fields in file order: chunk length 16, PCM, two channels, sample rate, bytes per
    // second, 4 bytes per frame, 16 bits per sample.
    for (auto [value, size] : {std::pair<uint64_t, int>{16, 4},
                               {1, 2},
                               {2, 2},
                               {44100, 4},
                               {44100 * 4, 4},
                               {4, 2},
                               {16, 2}}) {
        put(header, value, size);
    }
    header += "data";
    put(header, bytes - 44, 4);
    // The temporary stream closes at the end of this statement, so the header is on disk before
    // the file is extended.
    std::ofstream(file, std::ios::binary) << header;
    std::filesystem::resize_file(file, bytes);
}

TEST(AudioCenterHostileFilesTest, AnEffectThatIsNoRegularFileOrTooLargeIsNotReadAndStaysSilent) {
    namespace fs = std::filesystem;
    struct HostileCase {
        const char* label;
        void (*make)(const fs::path&);
        // Whether the log must name the file as not regular.
        bool reported;
    };
    const HostileCase cases[] = {
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         true},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, true},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, true},
        // Well-formed, but larger than any sound may be: refused as a download, unread.
        {"a WAV file of 17 MiB", [](const fs::path& f) { writeLongWav(f, 17 << 20); }, false},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new rig, so the name move.wav is still free when the case creates its
        // own entry there. That has to happen before the AudioCenter exists, since creating it
        // starts the loading.
        AudioRig rig({"loss.wav"});
        c.make(rig.soundsFolder() / "move.wav");
        auto& center =
            rig.app().runtime().scene().createObject("Sounds").addComponent<AudioCenter>();
        rig.settle();
        EXPECT_FALSE(center.audioDic.contains(AudioCenter::SoundId("move.wav")));
        // One refused file must not keep the others from loading.
        EXPECT_TRUE(center.audioDic.contains(AudioCenter::SoundId("loss.wav")));
        // Comparing with the flag also demands that the message is absent for the oversized WAV,
        // which is a regular file.
        EXPECT_EQ(rig.log.contains("move.wav: not a regular file; it is not read"), c.reported)
            << ::testing::PrintToString(rig.log.texts());
        center.playSound("move.wav");
        EXPECT_EQ(rig.log.count("AudioCenter: sound \"move.wav\" could not be loaded from"), 1);
        EXPECT_TRUE(rig.record().empty());
    }
}

}  // namespace
