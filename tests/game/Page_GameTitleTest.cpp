// The title screen with the local channel SDK: login, prompt, Begin, retries, logout, switch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameWorld.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "ui/UIManager.h"

namespace {

// Drives the real page through the local channel SDK, from the first login to play and back to the
// title after a logout. The SDK answers on later frames, so tests that open the page or log out
// first run the app until the expected object shows, and only then click or check. GameConst and
// GameMain flags carry the login, end-of-game and return-to-title state between the page and the
// tests. One test needs no login: it builds a page on an empty template and plays on it directly.
class Page_GameTitleTest : public GameWorld {
protected:
    LocalChannelSdk& sdk() { return LocalChannelSdk::getInstance(); }
    // Counts occupied cells as 16 minus the empty ones, so a fresh game gives 16 - 14 = 2.
    int tiles() const { return 16 - page->get_null_count(); }
};

TEST_F(Page_GameTitleTest, LoginThenPromptThenBeginStartsANewGame) {
    engine::LogCapture log;
    UIManager::openUI<Page_Game>();
    EXPECT_TRUE(shown("Tran_Begin"));
    EXPECT_FALSE(shown("Tran_Game"));
    EXPECT_FALSE(shown("Tran_Begin/Tips")) << "the channel answers on a later frame";
    EXPECT_FALSE(shown("Tran_Begin/Button"));

    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }, 5));
    EXPECT_TRUE(GameConst::IsLogin());
    EXPECT_TRUE(log.contains("onInitSuccess"));
    EXPECT_TRUE(log.contains("onLoginSuccess --> UID:local-1 UserName:本地玩家"));
    const std::string token = sdk().currentUser().token;
    ASSERT_FALSE(token.empty());
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find(token), std::string::npos) << "the token is logged: " << line;
    }
    EXPECT_EQ(focused(), "YES") << "a remote's OK agrees";
    app->frames(1);
    EXPECT_TRUE(shown("Tran_Begin/Tips/YES/SelectedMark"));
    EXPECT_FALSE(shown("Tran_Begin/Tips/NO/SelectedMark"));

    click("Tran_Begin/Tips/YES");
    EXPECT_FALSE(shown("Tran_Begin/Tips"));
    EXPECT_TRUE(shown("Tran_Begin/Button"));
    EXPECT_EQ(focused(), "Button");

    click("Tran_Begin/Button");
    seconds(0.1);
    EXPECT_TRUE(shown("Tran_Begin")) << "the start animation plays first";
    seconds(0.2);
    EXPECT_FALSE(shown("Tran_Begin"));
    EXPECT_TRUE(shown("Tran_Game"));
    EXPECT_EQ(focused(), "btn_task0") << "in play the focus frame shows on the panel";
    EXPECT_TRUE(shown("Tran_Game/panel/funbutton/btn_task0/SelectedMark"));
    EXPECT_EQ(tiles(), 2);
    EXPECT_EQ(page->score, 0);
    EXPECT_FALSE(GameConst::Passed());
    EXPECT_EQ(page->tasks().taskList.size(), 3u);
}

// A remote has only the arrows and OK: OK agrees (the focus is on YES) and then begins.
TEST_F(Page_GameTitleTest, ARemotesOkAgreesAndBegins) {
    UIManager::openUI<Page_Game>();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }, 5));
    engine::Input& input = *app->app().runtime().stage<engine::Input>();
    input.pressKey(engine::KeyCode::Space);
    app->frames(2);
    ASSERT_TRUE(shown("Tran_Begin/Button"));
    input.pressKey(engine::KeyCode::Space);
    seconds(0.4);
    EXPECT_TRUE(shown("Tran_Game"));
    EXPECT_EQ(tiles(), 2);
}

TEST_F(Page_GameTitleTest, NoOnThePromptQuits) {
    UIManager::openUI<Page_Game>();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }, 5));
    click("Tran_Begin/Tips/NO");
    EXPECT_TRUE(app->app().runtime().quitRequested());
}

/// How often the channel refuses the login before it works again; 0 for never again.
struct RefusalCase {
    const char* name;
    int refusals;

    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class LoginRefusalTest : public Page_GameTitleTest,
                         public testing::WithParamInterface<RefusalCase> {
protected:
    /// Runs `seconds` of frames, noting the game time of every login the page asks for; the
    /// channel works again once it has refused `refusals` of them (never for 0).
    void runNotingLogins(double seconds, int refusals) {
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            app->frames(1);
            noteLogins();
            if (refusals > 0 && sdk().loginCount() >= refusals) {
                sdk().refuseLogins(false);
            }
        }
    }

    /// Notes the game time of the logins asked for since the last note.
    void noteLogins() {
        while (static_cast<int>(loginTimes.size()) < sdk().loginCount()) {
            loginTimes.push_back(app->app().runtime().clock().gameTime);
        }
    }

    std::vector<double> loginTimes;
};

// A refused login is asked again after 1, 2 and 4 s; a channel that refuses all four gets no
// more requests, and the notice over the title lets the player try again.
TEST_P(LoginRefusalTest, IsRetriedAfterAGrowingDelayAndThenLeftToThePlayer) {
    const RefusalCase& c = GetParam();
    engine::LogCapture log;
    sdk().refuseLogins(true);
    UIManager::openUI<Page_Game>();
    noteLogins();
    runNotingLogins(30, c.refusals);

    // The first login and three retries; one more once the channel works again.
    const int refused = c.refusals > 0 ? c.refusals : 4;
    const int attempts = c.refusals > 0 ? refused + 1 : refused;
    ASSERT_EQ(static_cast<int>(loginTimes.size()), attempts);
    EXPECT_EQ(log.count("onLoginFailed -- > the channel refused the login"), refused);
    const double delays[] = {1, 2, 4};
    for (size_t i = 1; i < loginTimes.size(); ++i) {
        const double gap = loginTimes[i] - loginTimes[i - 1];
        EXPECT_GE(gap, delays[i - 1]) << "retry " << i;
        EXPECT_LE(gap, delays[i - 1] + 0.1) << "retry " << i;
    }
    EXPECT_TRUE(shown("Tran_Begin"));
    if (c.refusals > 0) {
        EXPECT_TRUE(GameConst::IsLogin());
        EXPECT_TRUE(shown("Tran_Begin/Tips")) << "the retry logged in";
        EXPECT_FALSE(shown("Tran_Begin/LoginFailed"));
        return;
    }
    EXPECT_FALSE(GameConst::IsLogin());
    EXPECT_FALSE(shown("Tran_Begin/Tips"));
    ASSERT_TRUE(shown("Tran_Begin/LoginFailed")) << "the player is told";
    EXPECT_EQ(focused(), "Retry") << "a remote's OK tries again";

    // Retry while the channel still refuses: another round, and the notice again.
    click("Tran_Begin/LoginFailed/Retry");
    EXPECT_FALSE(shown("Tran_Begin/LoginFailed"));
    runNotingLogins(30, 0);
    EXPECT_EQ(loginTimes.size(), 8u);
    EXPECT_TRUE(shown("Tran_Begin/LoginFailed"));

    // The channel is back: Retry logs in.
    sdk().refuseLogins(false);
    click("Tran_Begin/LoginFailed/Retry");
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }, 10));
    EXPECT_FALSE(shown("Tran_Begin/LoginFailed"));
    EXPECT_TRUE(GameConst::IsLogin());
    EXPECT_EQ(focused(), "YES");
}

INSTANTIATE_TEST_SUITE_P(Channels, LoginRefusalTest,
                         testing::Values(RefusalCase{"RefusesOnce", 1},
                                         RefusalCase{"RefusesThreeTimes", 3},
                                         RefusalCase{"RefusesEveryLogin", 0}),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// Logout while a page covers the game: the page closes, the board locks, the talk stops, and
// the title waits for the next login with Begin hidden.
TEST_F(Page_GameTitleTest, LogoutWhilePlayingGoesBackToTheTitle) {
    StandInPage& exitPage = standIn("Page_Exit");
    startGame();
    click("Tran_Game/panel/funbutton/btn_task0");
    ASSERT_TRUE(exitPage.sceneObject().activeSelf()) << "the exit button opens the exit page";

    sdk().logout();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin"); }, 5));
    EXPECT_FALSE(exitPage.sceneObject().activeSelf());
    EXPECT_FALSE(shown("Tran_Game"));
    EXPECT_FALSE(shown("Tran_Begin/Button"));
    EXPECT_TRUE(GameConst::Passed());
    EXPECT_TRUE(GameConst::IsLogin());
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }, 5)) << "logged in again";

    const size_t talk = traced("talk ").size();
    seconds(25);
    EXPECT_EQ(traced("talk ").size(), talk) << "the talk task stopped";
}

TEST_F(Page_GameTitleTest, AnAccountSwitchShowsThePromptAgain) {
    engine::LogCapture log;
    UIManager::openUI<Page_Game>();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }, 5));
    // The prompt has to be closed first; if it were still showing, the wait after the switch would
    // succeed at once and prove nothing.
    click("Tran_Begin/Tips/YES");
    ASSERT_FALSE(shown("Tran_Begin/Tips"));

    sdk().switchAccount();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }, 5));
    EXPECT_EQ(log.count("----------->>OnSwitchAccountEvent"), 1);
    EXPECT_EQ(focused(), "YES");
}

// Reopening the page: after the result page's Back it shows the title, else a new game.
TEST_F(Page_GameTitleTest, ReopeningStartsANewGameOrReturnsToTheTitle) {
    startGame();
    page->board = Page_Game::Board{{{2, 4, 8, 16}, {}, {}, {}}};
    page->score = 77;
    GameConst::Passed() = true;

    UIManager::openUI<Page_Game>();
    EXPECT_EQ(page->score, 0);
    EXPECT_EQ(tiles(), 2);
    EXPECT_FALSE(GameConst::Passed());

    GameMain::reset_game() = true;
    UIManager::openUI<Page_Game>();
    EXPECT_FALSE(GameMain::reset_game());
    EXPECT_TRUE(shown("Tran_Begin"));
    EXPECT_FALSE(shown("Tran_Game"));
    EXPECT_TRUE(shown("Tran_Begin/Button"));
}

TEST_F(Page_GameTitleTest, PanelButtonsOfPagesNotYetRegisteredOnlyLog) {
    engine::LogCapture log;
    startGame();
    click("Tran_Game/panel/funbutton/btn_task1");
    click("Tran_Game/panel/funbutton/btn_task0");
    EXPECT_TRUE(log.contains("点击设置"));
    EXPECT_TRUE(log.contains("cannot open the page Page_Setting: it is not registered"));
    EXPECT_TRUE(log.contains("cannot open the page Page_Exit: it is not registered"));
    EXPECT_TRUE(shown("Tran_Game"));
}

}  // namespace

namespace {

// A template that lacks the page's children: each missing one is named once in the log, and
// the game still runs without touching what is not there.
TEST_F(Page_GameTitleTest, ATemplateWithoutItsChildrenIsReportedAndNeverCrashes) {
    engine::SceneObject& holder = UIManager::_mUIRoot()->createChild("Broken");
    auto& broken = holder.addComponent<Page_Game>();
    broken.mUIShowObj = &holder.createChild("Broken(Show)");
    broken._OnLoadedShowUI();
    engine::LogCapture log;
    broken.OnAutoLoadedUIObj();
    EXPECT_EQ(log.count("Page_Game: the template has no "), 34);
    EXPECT_TRUE(log.contains("the template has no Tran_Game/gameRoot/Img_icon15"));

    broken.reset_game();
    broken.board = Page_Game::Board{{{1024, 1024, 128, 128}, {2048, 2048, 0, 0}, {}, {}}};
    broken.toLeft();
    broken.refresh_show();
    broken.showTalk();
    seconds(3);
    EXPECT_EQ(broken.board[0][0], 2048);
    EXPECT_TRUE(GameConst::Passed()) << "the 4096 ended the game";
}

}  // namespace
