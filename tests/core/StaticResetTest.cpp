#include <gtest/gtest.h>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "ui/UIManager.h"

namespace {

// The first test leaves the game's statics changed; the shared test main must put them back
// before the next one starts (these two run in this order unless the run is shuffled).
TEST(StaticReset, ATestMayLeaveStaticsChanged) {
    GameConst::Passed = true;
    GameConst::SkinName = "night";
    GameConst::UpdateSkinEvent = [] {};
    GameMain::LoadNum = 3;
    GameMain::if_game_over = true;
    UIManager::mReferenceResolution = {640, 480};
    SUCCEED();
}

TEST(StaticReset, TheNextTestStartsFromTheProgramsStart) {
    EXPECT_FALSE(GameConst::Passed);
    EXPECT_EQ(GameConst::SkinName, "def");
    EXPECT_FALSE(GameConst::UpdateSkinEvent);
    EXPECT_EQ(GameMain::LoadNum, 0);
    EXPECT_FALSE(GameMain::if_game_over);
    EXPECT_EQ(UIManager::mReferenceResolution.x, 1280);
    EXPECT_EQ(UIManager::mReferenceResolution.y, 720);
}

}  // namespace
