// Leaving a page that covers the board with a pointer click: the click's own release must
// not reach the board, which would pair it with the last swipe's press and make a move.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/PageWorld.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"
#include "ui/cd.h"

namespace {

// The game page's panel buttons that open the exit and the settings page.
constexpr const char* kExitOpener = "Tran_Game/panel/funbutton/btn_task0";
constexpr const char* kSettingsOpener = "Tran_Game/panel/funbutton/btn_task1";

struct LeaveCase {
    const char* name;
    /// The game page's panel button that opens the page.
    const char* opener;
    std::function<bool()> isOpen;
    std::function<UIBase*()> page;
    /// The button that closes the page, by path below its visual.
    const char* leave;

    friend void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }
};

// A game in progress, with the exit and settings pages loaded and one swipe made.
class CoveredBoardTest : public PageWorld {
protected:
    void SetUp() override {
        PageWorld::SetUp();
        ASSERT_NE(loadPage<Page_Exit>(), nullptr);
        ASSERT_NE(loadPage<Page_Setting>(), nullptr);
        store().setString(Page_Setting::kTokenKey, "sealed");
        startGame();
        drag(kBoardCentre, 0, 150);
    }
};

class CoveringPageLeaveTest : public CoveredBoardTest,
                              public testing::WithParamInterface<LeaveCase> {};

TEST_P(CoveringPageLeaveTest, AClickThatClosesThePageMakesNoMoveAndHandsTheBoardBack) {
    const LeaveCase& c = GetParam();
    click(c.opener);
    app->frames(2);
    ASSERT_TRUE(c.isOpen());
    const Page_Game::Board board = page->board;
    const size_t swipes = traced("swipe").size();

    clickOn(*c.page(), c.leave);
    app->frames(2);
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(traced("swipe").size(), swipes) << "the click's release made a move";
    EXPECT_EQ(page->board, board);
    EXPECT_FALSE(GameConst::Passed());
    drag(kBoardCentre, 0, -150);
    EXPECT_EQ(traced("swipe").size(), swipes + 1) << "the board takes swipes again";
}

// The settings page's countdown closes the page when it runs out; the board is the player's
// again, also after a visit to the exit page, whose Continue gives back the lock it found.
TEST_F(CoveredBoardTest, TheSettingsCountdownRunningOutHandsTheBoardBack) {
    click(kSettingsOpener);
    app->frames(2);
    ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Setting>());
    engine::SceneObject* clock =
        UIManager::_getUIUnderRoot<Page_Setting>()->mUIShowObj->find("bg/Tran_cd");
    ASSERT_NE(clock, nullptr);
    clock->getComponent<cd>()->timeCount = 0.25f;
    app->frames(20);
    ASSERT_FALSE(UIManager::checkTargetUIActive<Page_Setting>());
    EXPECT_FALSE(GameConst::Passed());
    const size_t swipes = traced("swipe").size();
    drag(kBoardCentre, 0, -150);
    EXPECT_EQ(traced("swipe").size(), swipes + 1) << "the board takes swipes after the run-out";

    click(kExitOpener);
    app->frames(2);
    ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Exit>());
    clickOn(*UIManager::_getUIUnderRoot<Page_Exit>(), "bg/Btn_Continue");
    app->frames(2);
    drag(kBoardCentre, 0, 150);
    EXPECT_EQ(traced("swipe").size(), swipes + 2) << "and after the exit page's Continue";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, CoveringPageLeaveTest,
    testing::Values(
        LeaveCase{"ExitContinue", kExitOpener,
                  [] { return UIManager::checkTargetUIActive<Page_Exit>(); },
                  [] { return static_cast<UIBase*>(UIManager::_getUIUnderRoot<Page_Exit>()); },
                  "bg/Btn_Continue"},
        LeaveCase{"SettingsExit", kSettingsOpener,
                  [] { return UIManager::checkTargetUIActive<Page_Setting>(); },
                  [] { return static_cast<UIBase*>(UIManager::_getUIUnderRoot<Page_Setting>()); },
                  "bg/Btn_exit"}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
