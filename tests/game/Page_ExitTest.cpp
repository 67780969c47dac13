// The exit page: Continue hands the board back untouched, exit quits, and Continue holds the
// focus every time the page opens.

#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "game/PageWorld.h"
#include "game/Page_Exit.h"
#include "game/StandInGamePage.h"

namespace {

class Page_ExitTest : public PageWorld {
protected:
    void SetUp() override {
        PageWorld::SetUp();
        UIManager::addUIToRoot<standin::Page_Game>("gameui/Page_Game");
        game = UIManager::_getUIUnderRoot<standin::Page_Game>();
        page = loadPage<Page_Exit>();
        ASSERT_NE(page, nullptr);
        // A game in play: the game page is open and the board takes swipes.
        UIManager::openUI<standin::Page_Game>();
        GameConst::Passed = false;
    }

    static bool markShown(const engine::Weak<engine::Button>& button) {
        engine::SceneObject* mark = button ? button->sceneObject().find("SelectedMark") : nullptr;
        return mark != nullptr && mark->activeInHierarchy();
    }

    standin::Page_Game* game = nullptr;
    Page_Exit* page = nullptr;
};

TEST_F(Page_ExitTest, OpeningLocksTheBoardAndFocusesContinueEveryTime) {
    for (int opening = 1; opening <= 2; ++opening) {
        UIManager::openUI<Page_Exit>();
        EXPECT_TRUE(GameConst::Passed) << "opening " << opening;
        ASSERT_NE(focused(), nullptr) << "opening " << opening;
        EXPECT_EQ(focused(), &page->Btn_Continue->sceneObject()) << "opening " << opening;
        app->frames(1);
        EXPECT_TRUE(markShown(page->Btn_Continue)) << "opening " << opening;
        EXPECT_FALSE(markShown(page->Btn_exit)) << "opening " << opening;
        // Moving the focus to exit and closing must not leave exit focused next time.
        UIManager::eventSystem->setSelected(&page->Btn_exit->sceneObject());
        UIManager::closeUIInRoot<Page_Exit>();
    }
}

/// How the player presses a button of the page.
struct InputCase {
    const char* name;
    bool byRemote;

    friend void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }
};

class Page_ExitContinueTest : public Page_ExitTest,
                              public testing::WithParamInterface<InputCase> {};

TEST_P(Page_ExitContinueTest, ReturnsToTheRunningGame) {
    UIManager::openUI<Page_Exit>();
    const int refreshesBefore = game->refreshes;
    engine::LogCapture log;
    if (GetParam().byRemote) {
        press(engine::KeyCode::RemoteSelect);
    } else {
        click(*page, "bg/Btn_Continue");
    }
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
    EXPECT_FALSE(GameConst::Passed);
    EXPECT_EQ(game->refreshes, refreshesBefore) << "the game goes on, it is not refreshed";
    EXPECT_EQ(UIManager::mCurOpenUI.get(), game);
    EXPECT_FALSE(app->app().quitRequested());
    EXPECT_FALSE(log.contains("退出"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Page_ExitContinueTest,
                         testing::Values(InputCase{"Pointer", false}, InputCase{"RemoteOk", true}),
                         [](const testing::TestParamInfo<InputCase>& info) {
                             return std::string(info.param.name);
                         });

class Page_ExitQuitTest : public Page_ExitTest, public testing::WithParamInterface<InputCase> {};

TEST_P(Page_ExitQuitTest, ExitLogsAndQuits) {
    UIManager::openUI<Page_Exit>();
    engine::LogCapture log;
    if (GetParam().byRemote) {
        press(engine::KeyCode::RightArrow);
        press(engine::KeyCode::RemoteSelect);
    } else {
        click(*page, "bg/Btn_exit");
    }
    EXPECT_EQ(log.count("退出"), 1);
    EXPECT_TRUE(app->app().quitRequested());
}

INSTANTIATE_TEST_SUITE_P(Inputs, Page_ExitQuitTest,
                         testing::Values(InputCase{"Pointer", false},
                                         InputCase{"RemoteRightThenOk", true}),
                         [](const testing::TestParamInfo<InputCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Page_ExitTest, ARemovedPageLeavesItsButtonsAlone) {
    engine::Button* exitButton = page->Btn_exit.get();
    ASSERT_NE(exitButton, nullptr);
    page->OnAutoRelease();
    EXPECT_FALSE(page->Btn_exit);
    EXPECT_FALSE(page->Btn_Continue);
    exitButton->press();
    EXPECT_FALSE(app->app().quitRequested()) << "the click action was detached";
}

}  // namespace
