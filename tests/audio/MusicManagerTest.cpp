/*
 * Drives a MusicManager through its public calls and reads the outcome from the engine's play
 * record, the players and the captured log. The fixture owns one AudioRig per test: music and
 * timed sounds come from clips the test puts in the loader's cache, effects from the
 * streamed-assets folder. Background music plays on the start-up object's own player, effects as
 * one-shots, timed sounds on pooled objects and loose clips on objects of their own. Where time
 * matters, a test runs the app for a number of seconds and looks again.
 */
#include <gtest/gtest.h>

#include "AudioRig.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Camera.h"
#include "resources/PoolMgr.h"

namespace {

using engine::AudioListener;
using engine::AudioPlayer;

class MusicManagerTest : public ::testing::Test {
protected:
    MusicManagerTest() : m_music(m_rig.startMusic()) {
        // PlayBacksound takes the bare name and loads it from below "music/common/", so the cache
        // key needs the full path.
        m_rig.cache("music/common/bgm", AudioRig::clip("bgm", 20));
        // The effects arrive over some frames; without this the effect tests would find an empty
        // dictionary.
        m_rig.settle();
    }

    AudioPlayer& musicPlayer() { return *m_music.audioSource; }
    // Counts starts, not what is playing now, so a restart of the same clip shows up. Effects are
    // left out as one-shots, pooled and throw-away objects by their name.
    size_t musicStarts() {
        size_t count = 0;
        for (const auto& entry : m_rig.record()) {
            count += entry.object == "Launch" && !entry.oneShot ? 1 : 0;
        }
        return count;
    }

    // Must stay above m_music: members are built in declaration order, and m_music is bound by
    // calling startMusic on this rig.
    AudioRig m_rig;
    MusicManager& m_music;
};

TEST_F(MusicManagerTest, InitializeTakesOrAddsPlayerListenerAndTheEffects) {
    EXPECT_EQ(m_music.audioSource.get(), m_rig.launch->getComponent<AudioPlayer>());
    EXPECT_EQ(m_music.audioListener.get(), m_rig.launch->getComponent<AudioListener>());
    ASSERT_NE(m_music.audioCenter.get(), nullptr);
    EXPECT_EQ(m_music.audioCenter.get(), AudioCenter::instance().get());
    EXPECT_EQ(m_music.audioCenter->audioDic.size(), 4u) << "the effects have loaded";

    // One placed with the first scene is the one used, and nothing is added twice.
    engine::SceneObject& other = m_rig.app().runtime().scene().createObject("Start");
    auto& placed = other.addComponent<AudioCenter>();
    // Only the address is compared here. The duplicate removes itself over the following frames,
    // hence the settle before the lookup below.
    EXPECT_NE(AudioCenter::instance().get(), &placed) << "a second AudioCenter removes itself";
    m_rig.settle();
    EXPECT_EQ(other.getComponent<AudioCenter>(), nullptr);
}

TEST_F(MusicManagerTest, FirstMusicLoopsAtThePlayersVolumeAndIsStored) {
    // Differs from the 0.3 asked for below, so the record shows which of the two was used.
    musicPlayer().setVolume(0.8f);
    m_music.PlayBacksound("bgm", true, 0.3f);
    ASSERT_EQ(musicStarts(), 1u);
    const auto& started = m_rig.record().back();
    EXPECT_EQ(started.clip, "bgm");
    EXPECT_TRUE(started.loop);
    EXPECT_FLOAT_EQ(started.volume, 0.8f) << "the first call does not change the volume";
    EXPECT_EQ(m_rig.app().runtime().settings().getString("music"), "bgm");
    // The clip lasts 20 seconds, so playing after 30 means that it has started over.
    m_rig.app().runFor(30);
    EXPECT_TRUE(musicPlayer().isPlaying());
}

TEST_F(MusicManagerTest, TheSameMusicOrANameContainingItOnlyChangesTheVolume) {
    // The cached clip is called "other", so loading "bgm2" by mistake would show in the player's
    // clip name.
    m_rig.cache("music/common/bgm2", AudioRig::clip("other", 5));
    m_music.PlayBacksound("bgm", true, 1);
    for (const auto& [name, volume] : {std::pair{"bgm", 0.5f}, std::pair{"bgm2", 0.25f}}) {
        SCOPED_TRACE(name);
        // "bgm2" contains the current "bgm" and so counts as the same music: the clip stays and
        // only the volume moves, from 0.5 to 0.25.
        m_music.PlayBacksound(name, true, volume);
        EXPECT_EQ(musicStarts(), 1u) << "not restarted, not loaded";
        EXPECT_EQ(musicPlayer().clip()->name(), "bgm");
        EXPECT_FLOAT_EQ(musicPlayer().volume(), volume);
        EXPECT_TRUE(musicPlayer().isPlaying());
    }
}

TEST_F(MusicManagerTest, ADifferentMusicReplacesTheCurrentOneAtTheNewVolume) {
    m_rig.cache("music/common/calm", AudioRig::clip("calm", 5));
    m_music.PlayBacksound("bgm", true, 1);
    // "calm" does not contain "bgm", so it is loaded and started. Unlike on a first start, the
    // volume passed in is applied.
    m_music.PlayBacksound("calm", true, 0.6f);
    ASSERT_EQ(musicStarts(), 2u);
    EXPECT_EQ(m_rig.record().back().clip, "calm");
    EXPECT_FLOAT_EQ(m_rig.record().back().volume, 0.6f);
    EXPECT_EQ(m_rig.app().runtime().settings().getString("music"), "calm");
}

TEST_F(MusicManagerTest, StoppingAlwaysEndsWithNoMusicAndNoClip) {
    for (const char* name : {"bgm", "bgm2", "something else"}) {
        SCOPED_TRACE(name);
        // The round before left the player without a clip, so this starts the music afresh.
        m_music.PlayBacksound("bgm", true, 1);
        // The false flag stops whatever plays, whether the name is the same, contains the current
        // one or matches nothing in the cache.
        m_music.PlayBacksound(name, false, 0.4f);
        EXPECT_FALSE(musicPlayer().isPlaying());
        EXPECT_EQ(musicPlayer().clip(), nullptr);
    }
    // Stopping when nothing was ever loaded leaves the volume alone.
    musicPlayer().setVolume(0.9f);
    m_music.PlayBacksound("bgm", false, 0.1f);
    EXPECT_FLOAT_EQ(musicPlayer().volume(), 0.9f);
}

TEST_F(MusicManagerTest, MusicThatIsNotThereKeepsTheOldOneAndASoundThatIsNotOneSilencesIt) {
    // This loads successfully but is no AudioClip, which takes a different path from a failed
    // load: the old music has already been given up.
    m_rig.cache("music/common/notaclip",
                std::make_shared<engine::RawBytesAsset>("notaclip", std::vector<uint8_t>{1}));
    const struct {
        const char* name;
        const char* logged;
        bool oldMusicGoesOn;
    } cases[] = {
        {"missing", "MusicManager: the music \"missing\" could not be loaded", true},
        {"notaclip", "HandlePreLoadedAudio error: audio is null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the second round "bgm" is still playing from the first, so this call only sets its
        // volume.
        m_music.PlayBacksound("bgm", true, 1);
        // Leaves only the messages of the call under test.
        m_rig.log.clear();

        m_music.PlayBacksound(c.name, true, 1);

        EXPECT_TRUE(m_rig.log.contains(c.logged));
        EXPECT_EQ(musicPlayer().isPlaying(), c.oldMusicGoesOn);
        EXPECT_EQ(musicPlayer().clip() != nullptr, c.oldMusicGoesOn);
        EXPECT_EQ(m_rig.app().runtime().settings().getString("music"), "bgm")
            << "only a music that starts is stored";
    }
}

// Muting works through the listener's enabled flag, and the audio system's audible state follows
// it.
TEST_F(MusicManagerTest, IsMuteSwitchesTheListener) {
    m_music.IsMute(true);
    EXPECT_FALSE(m_music.audioListener->enabled());
    EXPECT_FALSE(m_rig.audio().audible());
    m_music.IsMute(false);
    EXPECT_TRUE(m_rig.audio().audible());
}

// Each camera brings a listener. The one on the enabled camera is removed, the one on the disabled
// camera is passed over, and the manager's own lives on with the kept start-up object.
TEST_F(MusicManagerTest, AfterASceneLoadOnlyOurListenerRemainsOnEnabledCameras) {
    AudioListener* onDisabled = nullptr;
    m_rig.app().loadScene("Next", [&](engine::Scene& scene) {
        auto& live = scene.createObject("Main Camera");
        live.addComponent<engine::Camera>();
        live.addComponent<AudioListener>();
        auto& idle = scene.createObject("Idle Camera");
        idle.addComponent<engine::Camera>().setEnabled(false);
        // The address is kept to prove later that this very component survived, not a replacement.
        onDisabled = &idle.addComponent<AudioListener>();
    });
    m_rig.settle();
    engine::Scene& scene = m_rig.app().runtime().scene();
    EXPECT_EQ(scene.find("Main Camera")->getComponent<AudioListener>(), nullptr);
    EXPECT_EQ(scene.find("Idle Camera")->getComponent<AudioListener>(), onDisabled);
    EXPECT_NE(m_music.audioListener.get(), nullptr);
}

TEST_F(MusicManagerTest, EffectsPlayAsOverlappingOneShotsWithoutPoolOrLoader) {
    m_rig.log.clear();
    // A time of 0 selects the effect path: the name is looked up among the loaded effects and
    // played as a one-shot.
    m_music.PlaySound("move.wav", 1, 0);
    m_music.PlaySound("move.wav", 0.5f, 0);
    m_music.PlaySound("win.wav", 0.7f, 0);
    const auto& record = m_rig.record();
    ASSERT_EQ(record.size(), 3u);
    for (const auto& entry : record) {
        EXPECT_TRUE(entry.oneShot);
        EXPECT_FALSE(entry.loop);
    }
    EXPECT_EQ(record[0].clip, "move.wav");
    EXPECT_FLOAT_EQ(record[1].volume, 0.5f);
    EXPECT_EQ(record[2].clip, "win.wav");
    // No frame has run since the three calls, so all three voices are still sounding.
    EXPECT_EQ(m_rig.audio().voiceCount(), 3u) << "a new effect does not cut off the last";
    EXPECT_EQ(m_rig.voiceRoot->childCount(), 0u);
    EXPECT_FALSE(PoolMgr::Instance().objPool.contains("move.wav"));
    EXPECT_FALSE(m_rig.loader->_mdicUIUnderRoot.contains("move.wav"));
    EXPECT_TRUE(m_rig.log.lines().empty()) << "no request was made, so none failed";
}

TEST_F(MusicManagerTest, TimedSoundsLoopOnPooledObjectsThatKeepTheirFirstVolume) {
    // At 0.3 seconds the clip has to repeat more than three times to fill the one second asked for
    // below.
    m_rig.cache("music/prop/ring", AudioRig::clip("ring", 0.3));
    m_music.PlaySound("music/prop/ring", 0.4f, 1);
    ASSERT_EQ(m_rig.voiceRoot->childCount(), 1u);
    engine::SceneObject* object = m_rig.voiceRoot->child(0);
    EXPECT_EQ(object->name(), "music/prop/ring");
    // Stays valid for the whole test, since the object moves between voice root and pool and is
    // not destroyed.
    const AudioPlayer* player = object->getComponent<AudioPlayer>();
    EXPECT_EQ(player->rolloff(), engine::AudioRolloff::Linear);
    EXPECT_TRUE(m_rig.record().back().loop);
    EXPECT_FLOAT_EQ(m_rig.record().back().volume, 0.4f);

    m_rig.app().runFor(0.9);
    EXPECT_TRUE(player->isPlaying()) << "it loops for its whole time";
    // This makes 1.2 seconds in total, past the return at 1 + 0.1 = 1.1; the check before it, at
    // 0.9, was still inside the playing time.
    m_rig.app().runFor(0.3);
    EXPECT_EQ(object->parent(), m_rig.pool) << "back in the pool after time + 0.1 s";
    EXPECT_FALSE(player->isPlaying());

    // Asks for 0.9, but a reused object keeps the 0.4 it was set up with.
    m_music.PlaySound("music/prop/ring", 0.9f, 1);
    EXPECT_EQ(object->parent(), m_rig.voiceRoot) << "the pooled object is reused";
    EXPECT_EQ(m_rig.voiceRoot->childCount(), 1u);
    EXPECT_FLOAT_EQ(m_rig.record().back().volume, 0.4f) << "at the volume of its first use";
    EXPECT_TRUE(m_rig.record().back().loop);

    // The first object is still out playing, so nothing is left to reuse.
    m_music.PlaySound("music/prop/ring", 0.9f, 1);
    EXPECT_EQ(m_rig.voiceRoot->childCount(), 2u) << "the pool is empty: a second object";
}

TEST_F(MusicManagerTest, ATimedSoundThatCannotLoadSaysSoAndMakesNoObject) {
    m_rig.log.clear();
    // The time of 2 sends this to the loader, where the path is not cached. The failure is noticed
    // before an object is made.
    m_music.PlaySound("music/prop/missing", 1, 2);
    EXPECT_TRUE(m_rig.log.contains("music/prop/missing播放失败"));
    EXPECT_EQ(m_rig.voiceRoot->childCount(), 0u);
}

TEST_F(MusicManagerTest, PlayUsesAThrowAwayObject) {
    m_music.Play(AudioRig::clip("pop", 0.5), 0.6f, 1.5f);
    engine::SceneObject* object = m_rig.app().runtime().scene().find("pop");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getComponent<AudioPlayer>()->rolloff(), engine::AudioRolloff::Linear);
    EXPECT_FLOAT_EQ(m_rig.record().back().volume, 0.6f);
    EXPECT_FLOAT_EQ(m_rig.record().back().pitch, 1.5f);
    // At pitch 1.5 the 0.5 second clip would be over after about 0.33 seconds, yet the object
    // stays: its life is the clip's length + 0.1 = 0.6 seconds, whatever the pitch. It is there at
    // 0.55 and gone at 0.65.
    m_rig.app().runFor(0.55);
    EXPECT_NE(m_rig.app().runtime().scene().find("pop"), nullptr);
    m_rig.app().runFor(0.1);
    EXPECT_EQ(m_rig.app().runtime().scene().find("pop"), nullptr)
        << "gone after its length + 0.1 s";

    // Taken after "pop" has gone, so that a null clip adding an object would change the count.
    const size_t roots = m_rig.app().runtime().scene().rootCount();
    m_music.Play(nullptr, 1, 1);
    EXPECT_EQ(m_rig.app().runtime().scene().rootCount(), roots);
}

TEST_F(MusicManagerTest, GetAudioSourceHandsOverAReadyIdlePlayer) {
    auto clip = AudioRig::clip("chime", 1);
    // The caller owns the returned object and has to start the player itself.
    std::unique_ptr<engine::SceneObject> object = m_music.GetAudioSource(clip);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name(), "chime");
    const auto* player = object->getComponent<AudioPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->clip(), clip);
    EXPECT_EQ(player->rolloff(), engine::AudioRolloff::Linear);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(m_music.GetAudioSource(nullptr), nullptr);
}

TEST_F(MusicManagerTest, HandlePreLoadedAudioReportsAnAbsentClip) {
    // The check below expects exactly one line, so start-up messages must go first.
    m_rig.log.clear();
    MusicManager::HandlePreLoadedAudio(nullptr);
    ASSERT_EQ(m_rig.log.lines().size(), 1u);
    EXPECT_EQ(m_rig.log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(m_rig.log.lines()[0].text, "HandlePreLoadedAudio error: audio is null");
}

}  // namespace
