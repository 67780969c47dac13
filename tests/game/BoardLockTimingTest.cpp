// The Back key against the hand-overs of the board that come a little later than the click
// that asks for them: the begin button's start, the result page's new game and the settings
// page's exit. In whatever order Back and the hand-over arrive, the board is locked while the
// exit page covers it and is the player's once the game is on top again.

#include <gtest/gtest.h>

#include <string>

#include "game/PageWorld.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"

namespace {

using Board = Page_Game::Board;

enum class HandOver { Begin, NewGame, SettingsExit };

struct TimingCase {
    const char* name;
    HandOver handOver;
    /// Frames between the click and the Back key; 0 puts both into one frame.
    int backAfterFrames;

    friend void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }
};

class BoardLockTimingTest : public PageWorld, public testing::WithParamInterface<TimingCase> {
protected:
    void SetUp() override {
        PageWorld::SetUp();
        exitPage = loadPage<Page_Exit>();
        resultPage = loadPage<Page_End>();
        settingsPage = loadPage<Page_Setting>();
        ASSERT_NE(exitPage, nullptr);
        ASSERT_NE(resultPage, nullptr);
        ASSERT_NE(settingsPage, nullptr);
        // A registered player: the settings page shows its skin list.
        store().setString(Page_Setting::kTokenKey, "sealed");
    }

    /// Brings the game to where the hand-over's click is made, and queues that click for the
    /// next frame.
    void clickHandOver(HandOver handOver) {
        switch (handOver) {
            case HandOver::Begin:
                UIManager::openUI<Page_Game>();
                ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }));
                click("Tran_Begin/Tips/YES");
                ASSERT_TRUE(shown("Tran_Begin/Button"));
                queueClick("UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Button");
                break;
            case HandOver::NewGame:
                startGame();
                // A swipe to the right fills the last cell and leaves no merge.
                page->board =
                    Board{{{8, 16, 8, 0}, {16, 32, 64, 32}, {32, 64, 32, 64}, {64, 32, 64, 32}}};
                drag(kBoardCentre, 150, 0);
                ASSERT_TRUE(UIManager::checkTargetUIActive<Page_End>()) << "the game did not end";
                ASSERT_NO_FATAL_FAILURE(waitForResultPage());
                queueClick(pathOf(*resultPage, "bg/Btn_Continue"));
                break;
            case HandOver::SettingsExit:
                startGame();
                click("Tran_Game/panel/funbutton/btn_task1");
                app->frames(2);
                ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Setting>());
                queueClick(pathOf(*settingsPage, "bg/Btn_exit"));
                break;
        }
    }

    void queueClick(const std::string& path) {
        const engine::Status clicked = input().click(path);
        ASSERT_TRUE(clicked.ok()) << clicked.error();
    }

    static std::string pathOf(UIBase& target, const std::string& childPath) {
        return "UIRoot/" + target.sceneObject().name() + "/" + target.mUIShowObj->name() + "/" +
               childPath;
    }

    /// Whether a swipe across the board is taken as a move.
    bool swipeCounts(float mx, float my) {
        const size_t swipes = traced("swipe").size();
        drag(kBoardCentre, mx, my);
        return traced("swipe").size() > swipes;
    }

    Page_Exit* exitPage = nullptr;
    Page_End* resultPage = nullptr;
    Page_Setting* settingsPage = nullptr;
};

TEST_P(BoardLockTimingTest, BackLocksTheBoardUnderTheExitPageAndContinueHandsItBack) {
    const TimingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(clickHandOver(c.handOver));
    app->frames(c.backAfterFrames);
    input().pressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(app->runUntil([] { return UIManager::checkTargetUIActive<Page_Exit>(); }))
        << "Back opened no exit page";
    // Every delayed step has long run out.
    seconds(1);

    ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Exit>());
    EXPECT_EQ(UIManager::mCurOpenUI().get(), exitPage) << "the exit page is on top";
    EXPECT_TRUE(shown("Tran_Game")) << "a game is under the exit page";
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_End>());
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>());
    EXPECT_TRUE(GameConst::Passed()) << "the board is locked under the exit page";
    EXPECT_FALSE(swipeCounts(0, 150)) << "a swipe went through the exit page";
    if (c.handOver == HandOver::NewGame) {
        EXPECT_EQ(page->get_null_count(), 14) << "the new game has begun with two tiles";
    }

    clickOn(*exitPage, "bg/Btn_Continue");
    app->frames(2);
    EXPECT_EQ(UIManager::mCurOpenUI().get(), page) << "the game is on top again";
    EXPECT_FALSE(GameConst::Passed()) << "the board is the player's again";
    EXPECT_TRUE(swipeCounts(0, 150));
    EXPECT_TRUE(swipeCounts(0, -150)) << "and stays so";
}

// The begin button starts the game 0.17 s (about ten frames) after its click; the result
// page's new game and the settings exit hand the board over after the next fixed step.
INSTANTIATE_TEST_SUITE_P(
    Timings, BoardLockTimingTest,
    testing::Values(TimingCase{"BeginBackInTheSameFrame", HandOver::Begin, 0},
                    TimingCase{"BeginBackOneFrameLater", HandOver::Begin, 1},
                    TimingCase{"BeginBackDuringTheStartAnimation", HandOver::Begin, 5},
                    TimingCase{"BeginBackJustBeforeTheStart", HandOver::Begin, 9},
                    TimingCase{"BeginBackJustAfterTheStart", HandOver::Begin, 12},
                    TimingCase{"BeginBackLongAfter", HandOver::Begin, 30},
                    TimingCase{"NewGameBackInTheSameFrame", HandOver::NewGame, 0},
                    TimingCase{"NewGameBackOneFrameLater", HandOver::NewGame, 1},
                    TimingCase{"NewGameBackTwoFramesLater", HandOver::NewGame, 2},
                    TimingCase{"NewGameBackLongAfter", HandOver::NewGame, 30},
                    TimingCase{"SettingsExitBackInTheSameFrame", HandOver::SettingsExit, 0},
                    TimingCase{"SettingsExitBackOneFrameLater", HandOver::SettingsExit, 1},
                    TimingCase{"SettingsExitBackTwoFramesLater", HandOver::SettingsExit, 2},
                    TimingCase{"SettingsExitBackLongAfter", HandOver::SettingsExit, 30}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

}  // namespace
