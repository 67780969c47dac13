/*
 * Exercises a player component inside a running test app and judges it from outside, through the
 * audio system's record of plays, its voice count and the loudness it reports. Each test gets a
 * fresh scene with one listener and one speaker, sets up the player, starts sound and then runs
 * the app long enough for voices to end or go on. A player has one main voice, replaced by play(),
 * while one-shots add voices beside it. Run times sit just short of or just past a clip's end.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioPlayer;
using engine::AudioRolloff;
using engine::AudioSystem;

/// A clip of `seconds` of a quiet constant level.
std::shared_ptr<const AudioClip> clipOf(const char* name, double seconds) {
    // A fraction of a frame is dropped here, and the vector then holds two samples per frame, so a
    // clip of 0.5 s needs as many samples as one second has frames.
    const auto frames = static_cast<size_t>(seconds * AudioClip::kSampleRate);
    return std::make_shared<AudioClip>(name, std::vector<int16_t>(frames * 2, 1000));
}

class AudioPlayerTest : public ::testing::Test {
protected:
    AudioPlayerTest()
        : m_listener(m_app.scene().createObject("Camera").addComponent<AudioListener>()),
          m_player(m_app.scene().createObject("Speaker").addComponent<AudioPlayer>()) {}

    AudioSystem& audio() { return AudioSystem::of(m_app.app().runtime()); }
    // Returns the live record, oldest entry first, so each call also sees the plays made since the
    // last one.
    const std::deque<engine::PlayRecordEntry>& record() { return audio().playRecord(); }

    // Must stay the first member: members are initialised in declaration order, and the two
    // references below are bound to components created in this app's scene.
    testing_support::EngineTestApp m_app;
    engine::LogCapture m_log;
    // Both references point into the scene, so a test that destroys the object asks audio()
    // afterwards and leaves the reference alone.
    AudioListener& m_listener;
    AudioPlayer& m_player;
};

TEST_F(AudioPlayerTest, PlayIsRecordedAndEndsAfterTheClipUnlessLooping) {
    m_player.setClip(clipOf("chord", 0.5));
    m_player.setVolume(0.4f);
    m_player.play();
    ASSERT_EQ(record().size(), 1u);
    EXPECT_EQ(record()[0].clip, "chord");
    EXPECT_FLOAT_EQ(record()[0].volume, 0.4f);
    EXPECT_FALSE(record()[0].oneShot);
    EXPECT_FALSE(record()[0].loop);
    EXPECT_EQ(record()[0].object, "Speaker");
    EXPECT_TRUE(m_player.isPlaying());
    // The two runs bracket the end of the 0.5 s clip: it still sounds at 0.45 s and is over at
    // 0.55 s.
    m_app.app().runFor(0.45);
    EXPECT_TRUE(m_player.isPlaying());
    m_app.app().runFor(0.1);
    EXPECT_FALSE(m_player.isPlaying());

    m_player.setLoop(true);
    m_player.play();
    EXPECT_TRUE(record().back().loop);
    // Three seconds are six lengths of the clip, and the voice count below shows that the repeats
    // do not add voices.
    m_app.app().runFor(3);
    EXPECT_TRUE(m_player.isPlaying());
    EXPECT_EQ(audio().voiceCount(), 1u);
}

TEST_F(AudioPlayerTest, OneShotsOverlapAtTheirScaleAndPlayReplacesOnlyTheMainVoice) {
    m_player.setVolume(0.5f);
    m_player.setClip(clipOf("music", 5));
    m_player.play();
    m_player.playOneShot(clipOf("tick", 1), 0.5f);
    m_player.playOneShot(clipOf("tick", 1), 1.0f);
    EXPECT_EQ(audio().voiceCount(), 3u);
    m_player.play();
    EXPECT_EQ(audio().voiceCount(), 3u) << "a new play() replaces the old main voice only";

    // Four entries against three voices: the main voice that was replaced is gone, but its play
    // stays in the record.
    ASSERT_EQ(record().size(), 4u);
    EXPECT_TRUE(record()[1].oneShot);
    // The recorded volume is the player's times the one-shot's scale: 0.5 * 0.5 = 0.25 here, and
    // 0.5 * 1.0 = 0.5 for the next.
    EXPECT_FLOAT_EQ(record()[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(record()[2].volume, 0.5f);
    EXPECT_FALSE(record()[3].oneShot);

    m_app.app().runFor(1.1);
    EXPECT_EQ(audio().voiceCount(), 1u) << "the one-shots have ended, the music goes on";
    m_player.stop();
    EXPECT_FALSE(m_player.isPlaying());
    EXPECT_EQ(audio().voiceCount(), 0u);
}

TEST_F(AudioPlayerTest, StopEndsOneShotsToo) {
    m_player.playOneShot(clipOf("tick", 1));
    // No clip was set and play() was not called, so the one-shot is the only voice that stop() can
    // end.
    m_player.stop();
    EXPECT_FALSE(m_player.isPlaying());
}

TEST_F(AudioPlayerTest, PitchChangesHowLongTheClipSounds) {
    m_player.setClip(clipOf("tone", 1));
    m_player.setPitch(2);
    m_player.play();
    EXPECT_FLOAT_EQ(record().back().pitch, 2.0f);
    // At pitch 2 the 1 s clip lasts 0.5 s and is over by 0.55 s; at pitch 0.5 it lasts 2 s and
    // still sounds after 1.9 s.
    m_app.app().runFor(0.55);
    EXPECT_FALSE(m_player.isPlaying());
    m_player.setPitch(0.5f);
    m_player.play();
    m_app.app().runFor(1.9);
    EXPECT_TRUE(m_player.isPlaying());
}

TEST_F(AudioPlayerTest, APlayerThatIsNotLiveOrHasNoClipWarnsAndPlaysNothing) {
    m_player.play();
    EXPECT_TRUE(m_log.contains("AudioPlayer on Speaker: play() without a clip"));
    m_player.playOneShot(nullptr);
    EXPECT_TRUE(m_log.contains("playOneShot() without a clip"));

    m_player.setClip(clipOf("tone", 1));
    // The clip is set first, so being disabled is the only reason left to refuse the play.
    m_player.setEnabled(false);
    m_player.play();
    EXPECT_TRUE(m_log.contains("not active and enabled"));
    // Checked last, so it covers all three refused calls: a refusal leaves no entry behind.
    EXPECT_TRUE(record().empty());
}

TEST_F(AudioPlayerTest, DisablingDeactivatingOrDestroyingThePlayerSilencesIt) {
    m_player.setClip(clipOf("tone", 10));
    // Looping rules out that the clip simply ran out, so silence can only come from the change of
    // state under test.
    m_player.setLoop(true);

    m_player.play();
    m_player.setEnabled(false);
    EXPECT_FALSE(m_player.isPlaying());
    m_player.setEnabled(true);
    EXPECT_FALSE(m_player.isPlaying()) << "a player never starts by itself";

    m_player.play();
    m_player.sceneObject().setActive(false);
    EXPECT_FALSE(m_player.isPlaying());
    // Needed before the next play(), which an inactive object would refuse, leaving nothing for
    // destroy() to silence.
    m_player.sceneObject().setActive(true);

    m_player.play();
    m_player.sceneObject().destroy();
    m_app.frames(1);
    EXPECT_EQ(audio().voiceCount(), 0u);
}

TEST_F(AudioPlayerTest, AVoiceKeepsItsClipWhenEveryoneElseLetsGo) {
    auto clip = std::make_shared<AudioClip>("held", std::vector<int16_t>(44100 * 2, 500));
    // A weak pointer watches the clip without keeping it alive. Moving the only strong one into
    // playOneShot() leaves the playing side as its sole owner.
    std::weak_ptr<AudioClip> watch = clip;
    m_player.playOneShot(std::move(clip));
    m_app.frames(5);
    EXPECT_FALSE(watch.expired()) << "the mixer is still reading its samples";
    m_app.app().runFor(1.1);
    EXPECT_TRUE(watch.expired()) << "released once it has ended";
}

TEST_F(AudioPlayerTest, NothingIsAudibleWithoutAnEnabledListener) {
    EXPECT_TRUE(audio().audible());
    m_listener.setEnabled(false);
    EXPECT_FALSE(audio().audible());
    // Enabled again so that the destruction, not the earlier disabling, is what makes the last
    // check false.
    m_listener.setEnabled(true);
    m_listener.sceneObject().destroy();
    m_app.frames(1);
    EXPECT_FALSE(audio().audible());
}

TEST_F(AudioPlayerTest, LinearRolloffFallsFromMinToMaxDistance) {
    struct Case {
        float distance;
        float gain;
    };
    m_player.setDistances(10, 110);
    // The distances are already set, yet 500 is far past the maximum and the gain is still 1, so
    // they count only once a roll-off is chosen.
    EXPECT_FLOAT_EQ(m_player.rolloffGain(500), 1.0f) << "no roll-off unless asked for";
    m_player.setRolloff(AudioRolloff::Linear);
    // Between the limits the gain is (110 - distance) / (110 - 10), so 60 gives 50 / 100 = 0.5.
    // Outside them it is held at 1 or 0.
    for (const Case c : {Case{0, 1}, Case{10, 1}, Case{60, 0.5f}, Case{110, 0}, Case{400, 0}}) {
        EXPECT_FLOAT_EQ(m_player.rolloffGain(c.distance), c.gain) << "at " << c.distance;
    }
}

TEST_F(AudioPlayerTest, ACloneCarriesTheSettingsButNotWhatIsPlaying) {
    m_player.setClip(clipOf("tone", 10));
    m_player.setVolume(0.3f);
    m_player.setLoop(true);
    m_player.setRolloff(AudioRolloff::Linear);
    m_player.play();
    // Cloned while the original sounds, so the last check shows that a live voice is not copied
    // along.
    auto& copy = m_app.scene().addRoot(m_player.sceneObject().clone());
    auto* cloned = copy.getComponent<AudioPlayer>();
    ASSERT_NE(cloned, nullptr);
    // Compares pointers: both players share one clip, and its samples are not duplicated.
    EXPECT_EQ(cloned->clip(), m_player.clip());
    EXPECT_FLOAT_EQ(cloned->volume(), 0.3f);
    EXPECT_TRUE(cloned->loop());
    EXPECT_EQ(cloned->rolloff(), AudioRolloff::Linear);
    EXPECT_FALSE(cloned->isPlaying());
}

}  // namespace

namespace {

TEST_F(AudioPlayerTest, LoudnessCombinesVolumeScaleDistanceAndListener) {
    m_player.setVolume(0.8f);
    m_player.setClip(clipOf("tone", 10));
    m_player.setRolloff(AudioRolloff::Linear);
    m_player.setDistances(0, 100);
    m_player.playOneShot(m_player.clip(), 0.5f);
    // Speaker and listener are still in the same place, so distance takes nothing away: 0.8 * 0.5
    // = 0.4.
    EXPECT_FLOAT_EQ(audio().loudness(m_player), 0.4f);
    m_player.play();
    EXPECT_FLOAT_EQ(audio().loudness(m_player), 0.8f) << "the main voice speaks for the player";

    // Distances are measured between world positions, through the parents.
    auto& holder = m_app.scene().createObject("Holder");
    holder.transform().setLocalPosition({30, 0, 0});
    m_player.sceneObject().setParent(&holder);
    // Set after the parenting, so it counts from the holder: the speaker stands at (30, 40, 0), 50
    // from the listener, and the gain is 1 - 50 / 100 = 0.5.
    m_player.sceneObject().transform().setLocalPosition({0, 40, 0});
    m_player.play();
    EXPECT_FLOAT_EQ(audio().loudness(m_player), 0.8f * 0.5f);

    m_listener.setEnabled(false);
    EXPECT_FLOAT_EQ(audio().loudness(m_player), 0.0f);
}

}  // namespace

namespace {

TEST_F(AudioPlayerTest, ThePlayRecordKeepsTheLatestEntriesOnly) {
    m_player.setClip(clipOf("tick", 1));
    // Ten more than fit, so plays 0 to 9 must drop out at the front.
    const size_t plays = AudioSystem::kRecordLimit + 10;
    for (size_t i = 0; i < plays; ++i) {
        // Volumes alternate 0, 1, 0, 1, so an entry shows whether its play had an even or odd
        // index: play 10 has 0.
        m_player.setVolume(static_cast<float>(i % 2));
        m_player.play();
    }
    ASSERT_EQ(record().size(), AudioSystem::kRecordLimit);
    EXPECT_FLOAT_EQ(record().front().volume, 0.0f) << "entry 10 is the oldest kept";
    EXPECT_FLOAT_EQ(record().back().volume, 1.0f);
    EXPECT_EQ(audio().voiceCount(), 1u);
}

}  // namespace
