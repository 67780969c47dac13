#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioRig.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/store/SettingsStore.h"

namespace {

/// The game's own music, "bgm" in the bundle "common", through the bundle manager.
class MusicBundleTest : public ::testing::Test {
protected:
    MusicBundleTest() : m_music(m_rig.startMusic()) {
        m_rig.useBundles();
        m_rig.settle();
    }

    engine::AudioPlayer& player() { return *m_music.audioSource; }
    size_t musicStarts() {
        size_t count = 0;
        for (const auto& entry : m_rig.record()) {
            count += entry.clip == "bgm" ? 1 : 0;
        }
        return count;
    }

    AudioRig m_rig;
    MusicManager& m_music;
};

TEST_F(MusicBundleTest, TheMusicArrivesOnALaterFrameAndLoopsWithoutASeam) {
    m_music.PlayBacksound("bgm", true, 1);
    EXPECT_EQ(player().clip(), nullptr) << "the bundle loads over the next frames";
    m_rig.app().runFor(1);
    ASSERT_NE(player().clip(), nullptr) << m_rig.log.texts().size() << " log lines";
    ASSERT_EQ(musicStarts(), 1u);
    EXPECT_TRUE(m_rig.record().back().loop);
    EXPECT_EQ(m_rig.app().runtime().settings().getString("music"), "bgm");

    const engine::AudioClip& clip = *player().clip();
    // Shipped compressed, it still decodes to exactly its 24 seconds: no padding at either end.
    EXPECT_DOUBLE_EQ(clip.length(), 24.0);
    // The end flows into the start: the step across the join continues the slope at the end
    // and leads into the slope at the start, in each channel.
    const std::vector<int16_t>& s = clip.samples();
    const size_t last = s.size() - 2;
    for (size_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        const int endSlope = s[last + channel] - s[last - 2 + channel];
        const int across = s[channel] - s[last + channel];
        const int startSlope = s[2 + channel] - s[channel];
        EXPECT_LE(std::abs(across - endSlope), 40);
        EXPECT_LE(std::abs(startSlope - across), 40);
    }
    m_rig.app().runFor(25);
    EXPECT_TRUE(player().isPlaying()) << "past its length, it loops";
}

TEST_F(MusicBundleTest, AStopBeforeTheMusicArrivesIsNotUndoneByItsArrival) {
    m_music.PlayBacksound("bgm", true, 1);
    m_music.PlayBacksound("bgm", false, 1);
    m_rig.app().runFor(1);
    EXPECT_EQ(musicStarts(), 0u);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(player().clip(), nullptr);
}

TEST_F(MusicBundleTest, AskingTwiceWhileItLoadsStartsItOnce) {
    m_music.PlayBacksound("bgm", true, 1);
    m_music.PlayBacksound("bgm", true, 1);
    m_rig.app().runFor(1);
    EXPECT_EQ(musicStarts(), 1u);
    EXPECT_TRUE(player().isPlaying());
}

}  // namespace
