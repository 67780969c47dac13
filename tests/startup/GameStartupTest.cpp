// A test world brings the managers up through the program's own start-up code: what the
// program's start-up object carries and applies, a test world's does too.

#include <gtest/gtest.h>

#include "audio/AudioCenter.h"
#include "audio/MusicManager.h"
#include "audio/SoundVolumes.h"
#include "core/GameState.h"
#include "engine/audio/AudioPlayer.h"
#include "support/GameManagers.h"
#include "support/TestApp.h"
#include "ui/InputAddition.h"
#include "ui/UIManager.h"

namespace {

using Channel = SoundVolumes::Channel;

TEST(GameStartupTest, ATestWorldGetsTheBackKeyAndTheStoredLevelsAsTheProgramDoes) {
    testing_support::TestApp test;
    // Both levels are stored before the managers come up, since the bring-up is what has to apply
    // them. They differ so that mixed-up channels would show: a stored 3 is expected as volume 0.3
    // on the music source, a stored 6 as 0.6 on the audio centre's.
    SoundVolumes::setLevel(test.app().runtime().settings(), Channel::Music, 3);
    SoundVolumes::setLevel(test.app().runtime().settings(), Channel::Effects, 6);

    const auto managers =
        testing_support::GameManagers::bringUp(test.scene(), {.bundles = false, .music = true});

    // The pointer checks are fatal because the lines after them go through these pointers.
    ASSERT_NE(managers.launch, nullptr);
    EXPECT_NE(managers.launch->getComponent<InputAddition>(), nullptr) << "the Back key's reader";
    ASSERT_NE(managers.music, nullptr);
    EXPECT_EQ(UIManager::musicManager().get(), managers.music);
    EXPECT_FLOAT_EQ(managers.music->audioSource->volume(), 0.3f);
    ASSERT_TRUE(managers.music->audioCenter);
    EXPECT_FLOAT_EQ(managers.music->audioCenter->audioSource->volume(), 0.6f);
}

TEST(GameStartupTest, TheAppCarriesTheStateItIsHandedAndNamesItsHost) {
    // Taken before the app exists: constructing TestApp makes another state current, and the test
    // compares the two addresses.
    GameState& caseState = GameState::current();
    testing_support::TestApp test;
    GameState& carried = GameState::current();
    EXPECT_NE(&carried, &caseState) << "the app's state takes over from the case's";
    EXPECT_EQ(carried.host(), &test.app().runtime());
    EXPECT_EQ(test.app().runtime().stage<GameState>(), &carried);
}

}  // namespace
