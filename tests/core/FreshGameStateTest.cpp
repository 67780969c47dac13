#include <gtest/gtest.h>

#include <memory>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LogManager.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "ui/TVInput.h"
#include "ui/UIManager.h"
#include "ui/cd.h"

namespace {

// The first test leaves the game's state changed; the shared test main gives the next one a
// fresh state (these two run in this order in one program run unless it is shuffled).
TEST(FreshGameState, ATestMayLeaveStaticsChanged) {
    GameConst::Passed() = true;
    GameConst::SkinName() = "night";
    GameConst::UpdateSkinEvent() = [] {};
    GameMain::LoadNum() = 3;
    GameMain::if_game_over() = true;
    UIManager::mReferenceResolution() = {640, 480};
    LogManager::m_bShowLog() = false;
    TVInput::AxisHorizontal() = 1;
    cd::resettime() = true;
    TaskDataConfigDB::Instance().config = std::make_unique<DataCfg::TaskDataConfig_ARRAY>();
    TalkDataConfigDB::Instance().config = std::make_unique<DataCfg::TalkDataConfig_ARRAY>();
    SUCCEED();
}

TEST(FreshGameState, TheNextTestStartsFromTheProgramsStart) {
    EXPECT_FALSE(GameConst::Passed());
    EXPECT_EQ(GameConst::SkinName(), "def");
    EXPECT_FALSE(GameConst::UpdateSkinEvent());
    EXPECT_EQ(GameMain::LoadNum(), 0);
    EXPECT_FALSE(GameMain::if_game_over());
    EXPECT_EQ(UIManager::mReferenceResolution().x, 1280);
    EXPECT_EQ(UIManager::mReferenceResolution().y, 720);
    EXPECT_TRUE(LogManager::m_bShowLog());
    EXPECT_EQ(TVInput::AxisHorizontal(), 0);
    EXPECT_FALSE(cd::resettime());
    EXPECT_EQ(TaskDataConfigDB::Instance().config, nullptr);
    EXPECT_EQ(TalkDataConfigDB::Instance().config, nullptr);
}

}  // namespace
