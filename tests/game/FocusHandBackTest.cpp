// A remote at three metres: after a page over the game page closes, the focus frame is back
// on the button that brought the page up, or on what had the focus when Back brought it up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/PageWorld.h"
#include "game/Page_Exit.h"
#include "settings/Page_Setting.h"

namespace {

using engine::KeyCode;

struct HandBackCase {
    const char* name;
    /// On the game page, where the player starts: the agreement prompt or a game in play.
    bool inPlay;
    /// Keys that bring the page up, then keys that close it again.
    std::vector<KeyCode> open, close;
    const char* page;
    /// The control below the game page's visual that holds the focus afterwards.
    const char* back;
};

class FocusHandBackTest : public PageWorld, public testing::WithParamInterface<HandBackCase> {
protected:
    void SetUp() override {
        PageWorld::SetUp();
        ASSERT_NE(loadPage<Page_Exit>(), nullptr);
        ASSERT_NE(loadPage<Page_Setting>(), nullptr);
    }
};

TEST_P(FocusHandBackTest, TheFocusFrameReturnsWhereItWasBeforeThePageOpened) {
    const HandBackCase& c = GetParam();
    if (c.inPlay) {
        startGame();
        ASSERT_EQ(focused(), "btn_task0") << "a game opens with the focus on the panel";
    } else {
        UIManager::openUI<Page_Game>();
        ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); })) << "no login";
    }
    for (KeyCode key : c.open) {
        press(key);
    }
    ASSERT_TRUE(UIManager::mCurOpenUI() && UIManager::mCurOpenUI()->sceneObject().name() == c.page)
        << "the keys did not bring up " << c.page;
    ASSERT_NE(focusedObject(), nullptr) << c.page << " opens with a focus";
    for (KeyCode key : c.close) {
        press(key);
    }
    ASSERT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
    ASSERT_FALSE(UIManager::checkTargetUIActive<Page_Setting>());
    app->frames(1);
    EXPECT_EQ(focusedObject(), child(c.back));
    EXPECT_TRUE(shown(std::string(c.back) + "/SelectedMark")) << "the gold frame shows";
}

INSTANTIATE_TEST_SUITE_P(Pages, FocusHandBackTest,
                         testing::Values(HandBackCase{"BackOverTheAgreementPrompt",
                                                      false,
                                                      {KeyCode::Escape},
                                                      {KeyCode::RemoteSelect},
                                                      "Page_Exit",
                                                      "Tran_Begin/Tips/YES"},
                                         HandBackCase{"ExitButtonInPlay",
                                                      true,
                                                      {KeyCode::RemoteSelect},
                                                      {KeyCode::Escape},
                                                      "Page_Exit",
                                                      "Tran_Game/panel/funbutton/btn_task0"},
                                         HandBackCase{"SettingsButtonInPlay",
                                                      true,
                                                      {KeyCode::RightArrow, KeyCode::RemoteSelect},
                                                      {KeyCode::Escape},
                                                      "Page_Setting",
                                                      "Tran_Game/panel/funbutton/btn_task1"}),
                         [](const testing::TestParamInfo<HandBackCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
