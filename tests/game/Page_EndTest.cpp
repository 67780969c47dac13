// The result page: the score, the best score under "Mark" with its record mark, and the two
// ways out of it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/PageWorld.h"
#include "game/Page_End.h"
#include "game/StandInGamePage.h"

namespace {

class Page_EndTest : public PageWorld {
protected:
    void SetUp() override {
        PageWorld::SetUp();
        UIManager::addUIToRoot<standin::Page_Game>("gameui/Page_Game");
        game = UIManager::_getUIUnderRoot<standin::Page_Game>();
        ASSERT_NE(game, nullptr);
    }

    /// What the game page does at the end of a game.
    void endGame(int score) {
        GameConst::Passed = true;
        UIManager::openUI<Page_End>();
        UIManager::setUIDoFunc<Page_End>("setData", score);
    }

    std::string shown(const engine::Weak<engine::Text>& text) {
        return text ? text->text() : "(missing)";
    }
    bool recordShown(const Page_End& page) {
        return page.Tran_newCord && page.Tran_newCord->activeInHierarchy();
    }

    standin::Page_Game* game = nullptr;
};

struct RecordCase {
    const char* name;
    std::optional<int> storedBest;
    int score;
    bool loadedBeforeTheCall;
    int bestAfter;
    bool recordMark;

    friend void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }
};

class Page_EndRecordTest : public Page_EndTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(Page_EndRecordTest, ShowsTheScoreAndKeepsTheBest) {
    const RecordCase& c = GetParam();
    if (c.storedBest) {
        store().setInt("Mark", *c.storedBest);
    }
    Page_End* page = nullptr;
    if (c.loadedBeforeTheCall) {
        page = loadPage<Page_End>();
        endGame(c.score);
    } else {
        UIManager::addUIToRoot<Page_End>("gameui/Page_End");
        page = UIManager::_getUIUnderRoot<Page_End>();
        endGame(c.score);
        EXPECT_FALSE(page->bShowUILoaded());
        ASSERT_TRUE(runUntil([page] { return page->bShowUILoaded(); }));
    }
    ASSERT_NE(page, nullptr);

    EXPECT_EQ(shown(page->Txt_Mark), std::to_string(c.score));
    EXPECT_EQ(shown(page->Txt_History), std::to_string(c.bestAfter));
    EXPECT_EQ(store().getInt("Mark", -1), c.bestAfter);
    EXPECT_EQ(recordShown(*page), c.recordMark);
    EXPECT_EQ(shown(page->Txt_MaxCombo), "最高分") << "the label keeps the template's text";
    EXPECT_TRUE(GameConst::Passed) << "the board stays locked under the result page";
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused(), &page->Btn_Continue->sceneObject()) << "OK must start a new game";
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Page_EndRecordTest,
    testing::Values(RecordCase{"FirstGameEver", std::nullopt, 1200, true, 1200, true},
                    RecordCase{"BelowTheBest", 1200, 800, true, 1200, false},
                    RecordCase{"TieCountsAsRecord", 1200, 1200, true, 1200, true},
                    RecordCase{"AboveTheBest", 1200, 1204, true, 1204, true},
                    RecordCase{"ZeroOnAFreshInstall", std::nullopt, 0, true, 0, true},
                    RecordCase{"CallHeldUntilLoaded", 500, 800, false, 800, true},
                    RecordCase{"HeldCallBelowTheBest", 900, 800, false, 900, false}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(Page_EndTest, ASecondShowingHidesThePreviousRecordMark) {
    Page_End* page = loadPage<Page_End>();
    endGame(1200);
    ASSERT_TRUE(recordShown(*page));
    UIManager::closeUIInRoot<Page_End>();
    EXPECT_EQ(page->m_Mark, -1) << "a closed page forgets its score";

    endGame(800);
    EXPECT_FALSE(recordShown(*page));
    EXPECT_EQ(shown(page->Txt_Mark), "800");
    EXPECT_EQ(shown(page->Txt_History), "1200");
}

TEST_F(Page_EndTest, TheTemplateLockingTheBoardAtStartShowsNoScore) {
    GameConst::Passed = false;
    Page_End* page = loadPage<Page_End>();
    EXPECT_TRUE(GameConst::Passed);
    EXPECT_EQ(page->m_Mark, -1);
    EXPECT_FALSE(recordShown(*page));
    EXPECT_FALSE(store().hasKey("Mark")) << "no score, nothing stored";
}

struct LeaveCase {
    const char* name;
    /// Clicked with the pointer when no remote keys are given.
    const char* button;
    std::vector<engine::KeyCode> remoteKeys;
    bool titleRequested;
    bool boardLocked;

    friend void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }
};

class Page_EndLeaveTest : public Page_EndTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(Page_EndLeaveTest, ClosesAndReopensTheGamePage) {
    const LeaveCase& c = GetParam();
    Page_End* page = loadPage<Page_End>();
    endGame(640);
    if (c.remoteKeys.empty()) {
        click(*page, std::string("bg/") + c.button);
    }
    for (engine::KeyCode key : c.remoteKeys) {
        press(key);
    }

    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_End>());
    EXPECT_EQ(page->m_Mark, -1);
    EXPECT_EQ(game->refreshes, 1);
    EXPECT_EQ(game->resetGameSeen, c.titleRequested);
    EXPECT_EQ(GameMain::reset_game, c.titleRequested) << "only the game page clears it";
    EXPECT_EQ(GameConst::Passed, c.boardLocked);
    EXPECT_TRUE(UIManager::checkTargetUIActive<standin::Page_Game>());
    EXPECT_EQ(UIManager::mCurOpenUI.get(), game);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Page_EndLeaveTest,
    testing::Values(
        LeaveCase{"ContinueStartsANewGame", "Btn_Continue", {}, false, false},
        // The focus sits on Continue: OK of a remote (its centre key) acts on it.
        LeaveCase{"OkOfARemoteIsContinue", nullptr, {engine::KeyCode::RemoteSelect}, false, false},
        LeaveCase{"BackGoesToTheTitle", "Btn_Exit", {}, true, true},
        LeaveCase{"RemoteReachesBack",
                  nullptr,
                  {engine::KeyCode::RightArrow, engine::KeyCode::RemoteSelect},
                  true,
                  true}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
