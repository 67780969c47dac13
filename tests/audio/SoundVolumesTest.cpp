/*
 * Checks how a level from 0 to 10 becomes a player volume, one tenth per step, for music and
 * effects separately. The parameterised test writes the store directly and then calls applyStored,
 * while the last test uses setLevel, which stores and applies in one call. Both start the
 * MusicManager first, because its players receive the volumes.
 */
#include <gtest/gtest.h>

#include <optional>

#include "AudioRig.h"
#include "audio/AudioCenter.h"
#include "audio/SoundVolumes.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/store/SettingsStore.h"

namespace {

using Channel = SoundVolumes::Channel;

/// What the store holds under a level's key, and the level and player volume it gives.
struct StoredCase {
    const char* name;
    // Empty means the key is never written, which gives full volume, unlike a stored 0, which
    // gives silence.
    std::optional<int> stored;
    int level;
    float volume;

    // GoogleTest finds this by argument-dependent lookup and shows the case's name in its
    // messages.
    friend void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }
};

class SoundVolumesStoredTest : public testing::TestWithParam<StoredCase> {
protected:
    AudioRig m_rig;
};

TEST_P(SoundVolumesStoredTest, TheStoredLevelReachesBothPlayersWithinRange) {
    const StoredCase& c = GetParam();
    MusicManager& music = m_rig.startMusic();
    engine::SettingsStore& store = m_rig.app().runtime().settings();
    if (c.stored) {
        store.setInt(SoundVolumes::kMusicKey, *c.stored);
        store.setInt(SoundVolumes::kEffectsKey, *c.stored);
    }
    // Out-of-range values are limited on reading: 99 gives 10 and so volume 1.0, -3 gives 0.
    EXPECT_EQ(SoundVolumes::level(store, Channel::Music), c.level);
    EXPECT_EQ(SoundVolumes::level(store, Channel::Effects), c.level);
    SoundVolumes::applyStored(music);
    EXPECT_FLOAT_EQ(music.audioSource->volume(), c.volume);
    EXPECT_FLOAT_EQ(music.audioCenter->audioSource->volume(), c.volume);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SoundVolumesStoredTest,
    testing::Values(StoredCase{"NothingStored", std::nullopt, 10, 1.0f},
                    StoredCase{"Off", 0, 0, 0.0f}, StoredCase{"Middle", 4, 4, 0.4f},
                    StoredCase{"AboveFull", 99, 10, 1.0f}, StoredCase{"Negative", -3, 0, 0.0f}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// Setting one level stores it and changes only its own player, at once: the music keeps
// playing at the new volume, and the next one-shot plays at the effects level.
TEST(SoundVolumesTest, SettingALevelStoresItAndChangesOnlyItsOwnPlayer) {
    AudioRig rig;
    MusicManager& music = rig.startMusic();
    rig.settle();
    SoundVolumes::setLevel(rig.app().runtime().settings(), Channel::Effects, 25);
    SoundVolumes::setLevel(rig.app().runtime().settings(), Channel::Music, 2);
    // The default of -1 is no valid level, so a key that was not written would fail here.
    EXPECT_EQ(rig.app().runtime().settings().getInt(SoundVolumes::kEffectsKey, -1), 10)
        << "kept in range";
    EXPECT_EQ(rig.app().runtime().settings().getInt(SoundVolumes::kMusicKey, -1), 2);
    EXPECT_FLOAT_EQ(music.audioSource->volume(), 0.2f);
    SoundVolumes::setLevel(rig.app().runtime().settings(), Channel::Effects, 5);
    EXPECT_FLOAT_EQ(music.audioSource->volume(), 0.2f) << "the effects leave the music alone";
    music.PlaySound("move.wav", 1, 0);
    // Calling back() on an empty record would be undefined, so the test stops here instead.
    ASSERT_FALSE(rig.record().empty());
    EXPECT_EQ(rig.record().back().clip, "move.wav");
    // Level 5 gives the player 0.5, and the sound's own volume of 1 leaves it there.
    EXPECT_FLOAT_EQ(rig.record().back().volume, 0.5f);
}

}  // namespace
