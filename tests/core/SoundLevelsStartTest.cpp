// The music and effects levels a player chose in one run are the ones the next run plays at.

#include <gtest/gtest.h>

#include "StartupWorld.h"
#include "audio/AudioCenter.h"
#include "audio/SoundVolumes.h"
#include "engine/audio/AudioPlayer.h"

namespace {

using Channel = SoundVolumes::Channel;

TEST_F(StartupWorld, LevelsChosenInOneRunAreHeardFromTheStartOfTheNext) {
    start();
    app->frames(1);
    EXPECT_FLOAT_EQ(UIManager::musicManager()->audioSource->volume(), 1.0f) << "a first start";
    SoundVolumes::setLevel(app->app().runtime().settings(), Channel::Music, 3);
    SoundVolumes::setLevel(app->app().runtime().settings(), Channel::Effects, 6);
    app.reset();
    startup_world::resetGame();

    start();
    app->frames(1);
    MusicManager& music = *UIManager::musicManager();
    EXPECT_FLOAT_EQ(music.audioSource->volume(), 0.3f);
    EXPECT_FLOAT_EQ(AudioCenter::instance()->audioSource->volume(), 0.6f);
    // Starting the music keeps the chosen level: the mixer sounds the loop at it.
    engine::AudioSystem& audio = engine::AudioSystem::of(app->app().runtime());
    ASSERT_TRUE(app->runUntil([&] { return music.audioSource->isPlaying(); })) << "no music";
    EXPECT_FLOAT_EQ(audio.loudness(*music.audioSource), 0.3f);
}

}  // namespace
