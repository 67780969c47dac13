// The best score in sight: on the title screen and beside the score, following the score in
// play once it passes the stored best, and kept up to date when a game ends with a record.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GameWorld.h"
#include "engine/store/SettingsStore.h"
#include "game/Page_End.h"
#include "ui/UIManager.h"

namespace {

// Checks the best-score labels by driving a real game through swipes. Each test writes the stored
// best under "Mark" before startGame, or leaves it unset, and a test that needs a certain position
// then puts a board and score straight into the page. One swipe carries the score to a known
// value, after which labels, record tag and store are compared.
class Page_GameBestScoreTest : public GameWorld {
protected:
    engine::SettingsStore& store() { return app->app().runtime().settings(); }
};

TEST_F(Page_GameBestScoreTest, TheStoredBestIsOnTheTitleAndBesideTheScore) {
    store().setInt("Mark", 1234);
    startGame();
    EXPECT_EQ(textOf("Tran_Begin/Txt_Best"), "最高分 1234");
    EXPECT_EQ(textOf("Tran_Game/panel/Txt_Mark"), "1234");
}

TEST_F(Page_GameBestScoreTest, ARecordShowsBesideTheScoreWhenTheGameEnds) {
    UIManager::addUIToRoot<Page_End>("gameui/Page_End");
    store().setInt("Mark", 100);
    startGame();
    // Swiping right turns the top row into 0, 8, 16, 8 and merges nothing, so the score stays
    // 5000. The one gap is then the top left corner, beside an 8 and above a 16; once a 2 or 4
    // fills it, no equal neighbours remain and the game is over.
    page->board =
        Page_Game::Board{{{8, 16, 8, 0}, {16, 32, 64, 32}, {32, 64, 32, 64}, {64, 32, 64, 32}}};
    page->score = 5000;
    drag(kBoardCentre, 150, 0);
    ASSERT_TRUE(app->runUntil([] { return UIManager::checkTargetUIActive<Page_End>(); }));
    // The end page being active does not prove the record is stored, so this is waited for
    // separately before the labels are read.
    ASSERT_TRUE(app->runUntil([this] { return store().getInt("Mark", 0) == 5000; }));
    EXPECT_EQ(textOf("Tran_Game/panel/Txt_Mark"), "5000");
    EXPECT_EQ(textOf("Tran_Begin/Txt_Best"), "最高分 5000");
}

struct InPlayCase {
    const char* name;
    // Empty leaves the key unwritten, which is not the same as a stored 0.
    std::optional<int> storedBest;
    /// The score before a move that merges two 2s (4 points).
    int scoreBefore;
    const char* bestShown;
    bool recordTag;

    friend void PrintTo(const InPlayCase& c, std::ostream* out) { *out << c.name; }
};

class Page_GameBestInPlayTest : public Page_GameBestScoreTest,
                                public testing::WithParamInterface<InPlayCase> {};

TEST_P(Page_GameBestInPlayTest, ShowsTheLargerOfTheStoredBestAndTheScore) {
    const InPlayCase& c = GetParam();
    if (c.storedBest) {
        store().setInt("Mark", *c.storedBest);
    }
    startGame();
    page->board = Page_Game::Board{{{2, 2, 0, 0}, {}, {}, {}}};
    page->score = c.scoreBefore;
    drag(kBoardCentre, -150, 0);
    // Confirms that the swipe merged, so the checks below compare against the intended score.
    ASSERT_EQ(page->score, c.scoreBefore + 4);

    EXPECT_EQ(textOf("Tran_Game/panel/Txt_Mark"), c.bestShown);
    EXPECT_EQ(shown("Tran_Game/panel/Tran_BestNew"), c.recordTag);
    // The default -1 stands for a missing key on both sides, so a first game must not create one.
    EXPECT_EQ(store().getInt("Mark", -1), c.storedBest.value_or(-1))
        << "the store is written only when the game ends";
}

// Every case ends at 84 + 4 = 88 and only the stored best varies: the tag appears over 86 or no
// best, but not at an equal 88.
INSTANTIATE_TEST_SUITE_P(
    Scores, Page_GameBestInPlayTest,
    testing::Values(InPlayCase{"FirstGameShowsTheScore", std::nullopt, 84, "88", true},
                    InPlayCase{"BelowTheBest", 1000, 84, "1000", false},
                    InPlayCase{"ReachingTheBestIsNoRecordYet", 88, 84, "88", false},
                    InPlayCase{"PassingTheBest", 86, 84, "88", true}),
    [](const testing::TestParamInfo<InPlayCase>& info) { return std::string(info.param.name); });

TEST_F(Page_GameBestScoreTest, ANewGameShowsTheStoredBestAgain) {
    store().setInt("Mark", 50);
    startGame();
    page->board = Page_Game::Board{{{2, 2, 0, 0}, {}, {}, {}}};
    page->score = 60;
    drag(kBoardCentre, -150, 0);
    // 60 + 4 = 64 beats 50, so the tag must be up first, or its absence after the reset would
    // prove nothing.
    ASSERT_TRUE(shown("Tran_Game/panel/Tran_BestNew"));
    page->reset_game();
    EXPECT_EQ(textOf("Tran_Game/panel/Txt_Mark"), "50");
    EXPECT_FALSE(shown("Tran_Game/panel/Tran_BestNew"));
}

}  // namespace
