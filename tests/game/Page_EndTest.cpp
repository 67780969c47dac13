// The result page: the score, the best score under "Mark" with its record mark, and the two
// ways out of it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/PageWorld.h"
#include "game/Page_End.h"
#include "game/PlayerHistory.h"

namespace {

using Board = Page_Game::Board;

// Offers two ways to end a game: endGame calls the result page directly and needs no game in play,
// while makeLosingMove and loseGame go through a real swipe on the board.
class Page_EndTest : public PageWorld {
protected:
    /// What the game page does at the end of a game.
    void endGame(int score) {
        GameConst::Passed() = true;
        UIManager::openUI<Page_End>();
        // The page is opened before the score is sent. If its template is not in yet, the call is
        // held and delivered after loading.
        UIManager::setUIDoFunc<Page_End>("setData", score);
    }

    /// A swipe to the right that fills the last cell and leaves no merge; it returns when the
    /// game has ended, before the result page has come into sight.
    void makeLosingMove(int score) {
        // The top row 8 16 8 0 slides to 0 8 16 8 and the new tile takes the one free cell. Unless
        // that tile is 8 or 16, no two neighbours are equal, in rows or in columns, and the game
        // is lost. The largest tile is 64, which other tests rely on.
        page->board = Board{{{8, 16, 8, 0}, {16, 32, 64, 32}, {32, 64, 32, 64}, {64, 32, 64, 32}}};
        // The move merges nothing, so the score set here is the final one.
        page->score = score;
        drag(kBoardCentre, 150, 0);
    }
    /// The losing move, and the wait for the result page to come in.
    void loseGame(int score) {
        makeLosingMove(score);
        waitForResultPage();
    }
    // The card's scale tells how far the page has come in: 0 while it waits, 1 once it is in
    // sight.
    static engine::Vec3 cardScale(const Page_End& result) {
        const engine::SceneObject* card = result.mUIShowObj->find("bg");
        return card != nullptr ? card->transform().localScale() : engine::Vec3{};
    }

    // A text that is gone reads as "(missing)", so the comparison fails with a message instead of
    // a crash.
    static std::string shownText(const engine::Weak<engine::Text>& text) {
        return text ? text->text() : "(missing)";
    }
    static bool recordShown(const Page_End& result) {
        return result.Tran_newCord && result.Tran_newCord->activeInHierarchy();
    }
};

// One score against one stored best, with what the store and the record mark must hold afterwards.
struct RecordCase {
    const char* name;
    // Empty leaves the key unset, which is not the same as a stored 0.
    std::optional<int> storedBest;
    int score;
    // When false, the score is sent while the template is still loading.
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
    Page_End* result = nullptr;
    if (c.loadedBeforeTheCall) {
        result = loadPage<Page_End>();
        endGame(c.score);
    } else {
        UIManager::addUIToRoot<Page_End>("gameui/Page_End");
        result = UIManager::_getUIUnderRoot<Page_End>();
        endGame(c.score);
        // Proves that the score really was sent ahead of the template; otherwise the case would
        // test nothing new.
        EXPECT_FALSE(result->bShowUILoaded());
        ASSERT_TRUE(app->runUntil([result] { return result->bShowUILoaded(); }));
    }
    ASSERT_NE(result, nullptr);

    EXPECT_EQ(shownText(result->Txt_Mark), std::to_string(c.score));
    EXPECT_EQ(shownText(result->Txt_History), std::to_string(c.bestAfter));
    // The default of -1 tells a key that was never written from a stored 0, which the
    // fresh-install case expects.
    EXPECT_EQ(store().getInt("Mark", -1), c.bestAfter);
    EXPECT_EQ(recordShown(*result), c.recordMark);
    EXPECT_EQ(shownText(result->Txt_MaxCombo), "最高分") << "the label keeps the template's text";
    EXPECT_TRUE(GameConst::Passed()) << "the board stays locked under the result page";
    ASSERT_NE(focusedObject(), nullptr);
    EXPECT_EQ(focusedObject(), &result->Btn_Continue->sceneObject()) << "OK must start a game";
}

// The mark shows when the score reaches the best, not only when it passes it: 1200 against 1200 is
// a record, and so is 0 with nothing stored. In the held cases 800 beats 500 but leaves 900
// standing.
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

// Plays two games through the same page object. The first stores 1200 and shows the mark; the
// second ends at 800, so the mark left over from the first has to be hidden again.
TEST_F(Page_EndTest, ALostGameOpensItWithTheFinalScoreAndASecondShowingHidesTheOldMark) {
    Page_End* result = loadPage<Page_End>();
    startGame();
    loseGame(1200);
    EXPECT_TRUE(UIManager::checkTargetUIActive<Page_End>());
    EXPECT_EQ(shownText(result->Txt_Mark), "1200");
    EXPECT_EQ(store().getInt("Mark", -1), 1200);
    ASSERT_TRUE(recordShown(*result));

    clickOn(*result, "bg/Btn_Continue");
    EXPECT_EQ(result->m_Mark, -1) << "a closed page forgets its score";
    loseGame(800);
    EXPECT_FALSE(recordShown(*result));
    EXPECT_EQ(shownText(result->Txt_Mark), "800");
    EXPECT_EQ(shownText(result->Txt_History), "1200");
    EXPECT_EQ(store().getInt("Mark", -1), 1200);
}

TEST_F(Page_EndTest, TheTemplateLockingTheBoardAtStartShowsNoScore) {
    // SetUp leaves the board locked, so it is unlocked here to make the lock set by the loading
    // template visible.
    GameConst::Passed() = false;
    Page_End* result = loadPage<Page_End>();
    EXPECT_TRUE(GameConst::Passed());
    EXPECT_EQ(result->m_Mark, -1);
    EXPECT_FALSE(recordShown(*result));
    EXPECT_FALSE(store().hasKey("Mark")) << "no score, nothing stored";
}

// One way of leaving the result page. A case gives either a button to click or remote keys; button
// may be null only when there are keys, because an empty key list leads to the click.
struct LeaveCase {
    const char* name;
    /// Clicked with the pointer when no remote keys are given.
    const char* button;
    std::vector<engine::KeyCode> remoteKeys;
    bool backToTitle;

    friend void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }
};

class Page_EndLeaveTest : public Page_EndTest, public testing::WithParamInterface<LeaveCase> {};

// Loses a game, leaves the result page and checks where the player lands. The flags are read as
// well as the screen, since the board's lock and the reset request decide whether play can go on.
TEST_P(Page_EndLeaveTest, LeadsToANewGameOrTheTitle) {
    const LeaveCase& c = GetParam();
    Page_End* result = loadPage<Page_End>();
    startGame();
    loseGame(640);
    if (c.remoteKeys.empty()) {
        clickOn(*result, std::string("bg/") + c.button);
    }
    for (engine::KeyCode key : c.remoteKeys) {
        press(key);
    }
    // Gives the game page time to take up the request before the checks look at it.
    app->frames(2);

    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_End>());
    EXPECT_EQ(result->m_Mark, -1);
    EXPECT_TRUE(UIManager::checkTargetUIActive<Page_Game>());
    EXPECT_FALSE(GameMain::reset_game()) << "the game page has taken the request";
    EXPECT_EQ(shown("Tran_Game"), !c.backToTitle);
    EXPECT_EQ(shown("Tran_Begin"), c.backToTitle);
    EXPECT_EQ(GameConst::Passed(), c.backToTitle) << "a new game unlocks the board, the title not";
    if (c.backToTitle) {
        EXPECT_TRUE(shown("Tran_Begin/Button")) << "the title is ready to begin";
        return;
    }
    EXPECT_EQ(page->score, 0);
    // Sixteen cells less the two starting tiles.
    EXPECT_EQ(page->get_null_count(), 14) << "a new game has two tiles";
    // The losing move has already been traced, so the test compares against the count so far and
    // not against zero.
    const size_t swipes = traced("swipe").size();
    drag(kBoardCentre, 0, 150);
    EXPECT_EQ(traced("swipe").size(), swipes + 1) << "the board takes swipes again";
}

// Both ways out are tried with pointer and remote. Back needs a RightArrow first, because the
// focus starts on Continue.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Page_EndLeaveTest,
    testing::Values(LeaveCase{"ContinueStartsANewGame", "Btn_Continue", {}, false},
                    // The focus sits on Continue: OK of a remote (its centre key) acts on it.
                    LeaveCase{
                        "OkOfARemoteIsContinue", nullptr, {engine::KeyCode::RemoteSelect}, false},
                    LeaveCase{"BackGoesToTheTitle", "Btn_Exit", {}, true},
                    LeaveCase{"RemoteReachesBack",
                              nullptr,
                              {engine::KeyCode::RightArrow, engine::KeyCode::RemoteSelect},
                              true}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// The last move is drawn over the board in full before the page covers it; what the end
// stores and traces happens at once, as before.
TEST_F(Page_EndTest, ComesInOnlyOnceTheLastMoveHasBeenDrawn) {
    Page_End* result = loadPage<Page_End>();
    startGame();
    // loseGame would wait until the page is in sight and skip the very frames this test watches.
    makeLosingMove(900);
    ASSERT_TRUE(UIManager::checkTargetUIActive<Page_End>());
    EXPECT_EQ(store().getInt("Mark", -1), 900) << "the record is stored when the game ends";
    EXPECT_EQ(traced("game over").size(), 1u);
    EXPECT_EQ(cardScale(*result).x, 0) << "the card waits out of sight";

    int framesMoving = 0;
    int framesComingIn = 0;
    // The cap of 120 frames, two seconds, ends the loop if the page never arrives; the assertion
    // after it then fails.
    for (int frame = 0; frame < 120 && !result->inSight(); ++frame) {
        const float scale = cardScale(*result).x;
        if (page->boardMoving()) {
            ++framesMoving;
            ASSERT_EQ(scale, 0) << "the card covered the board during the last move, frame "
                                << frame;
        } else if (scale > 0) {
            // Counts frames where the board is at rest and the card is visible but not yet in
            // sight. Frames at rest with the scale still 0 count for neither side.
            ++framesComingIn;
        }
        app->frames(1);
    }
    ASSERT_TRUE(result->inSight());
    EXPECT_GT(framesMoving, 0) << "the last move was drawn";
    EXPECT_GT(framesComingIn, 1) << "the page comes in over a few frames, not at a cut";
    EXPECT_EQ(cardScale(*result).x, 1);
}

TEST_F(Page_EndTest, ShowsTheGamesLargestTileMovesAndTimeAndCountsEachGame) {
    Page_End* result = loadPage<Page_End>();
    startGame();
    // A lone 2 slides to the right, so this swipe is the first counted move.
    page->board = Board{{{2, 0, 0, 0}, {}, {}, {}}};
    drag(kBoardCentre, 150, 0);
    // Overwrites the whole board, including the tile the first swipe placed. The row 2 4 8 16 is
    // packed and has no equal neighbours, so a swipe to the left changes nothing and 16 - 4 = 12
    // cells stay empty.
    page->board = Board{{{2, 4, 8, 16}, {}, {}, {}}};
    drag(kBoardCentre, -150, 0);
    ASSERT_EQ(page->get_null_count(), 12) << "a swipe that moved nothing placed no tile";
    // 70 seconds are 1:10, and the few frames around them do not add up to another second.
    seconds(70);
    loseGame(300);

    EXPECT_EQ(shownText(result->Txt_MaxTile), "64");
    // The first swipe and the losing one make two.
    EXPECT_EQ(shownText(result->Txt_Moves), "2") << "the swipe that moved nothing is no move";
    EXPECT_EQ(shownText(result->Txt_Time), "1:10");
    EXPECT_EQ(shownText(result->Txt_Played), "已玩 1 局");
    EXPECT_EQ(shownText(result->Txt_BestTile), "历史最大方块 64");

    clickOn(*result, "bg/Btn_Continue");
    // The second game consists of the losing move alone, hence one move and 0:00, while the count
    // of games goes on to 2.
    loseGame(100);
    EXPECT_EQ(shownText(result->Txt_Moves), "1") << "a new game counts its own moves";
    EXPECT_EQ(shownText(result->Txt_Time), "0:00");
    EXPECT_EQ(shownText(result->Txt_Played), "已玩 2 局");
    EXPECT_EQ(store().getInt(PlayerHistory::kGamesPlayedKey, -1), 2);
    EXPECT_EQ(store().getInt("Mark", -1), 300) << "Mark keeps the best score alone";
}

// One finished game against the stored count of games and best tile; as in RecordCase, an empty
// value leaves its key unset.
struct HistoryCase {
    const char* name;
    std::optional<int> storedPlayed;
    std::optional<int> storedBestTile;
    int largestTile;
    bool loadedBeforeTheCall;
    int playedAfter;
    int bestTileAfter;

    friend void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }
};

class Page_EndHistoryTest : public Page_EndTest, public testing::WithParamInterface<HistoryCase> {};

TEST_P(Page_EndHistoryTest, CountsTheGameOnceAndKeepsTheBestTileEver) {
    const HistoryCase& c = GetParam();
    if (c.storedPlayed) {
        store().setInt(PlayerHistory::kGamesPlayedKey, *c.storedPlayed);
    }
    if (c.storedBestTile) {
        store().setInt(PlayerHistory::kBestTileKey, *c.storedBestTile);
    }
    // The board is set without starting a game. The result page takes the largest tile from it, so
    // largestTile must be at least the 2 beside it.
    page->board = Board{{{c.largestTile, 2, 0, 0}, {}, {}, {}}};
    Page_End* result = nullptr;
    if (c.loadedBeforeTheCall) {
        result = loadPage<Page_End>();
        endGame(500);
    } else {
        UIManager::addUIToRoot<Page_End>("gameui/Page_End");
        result = UIManager::_getUIUnderRoot<Page_End>();
        endGame(500);
        // The call reaches the page before its template, and the held one again after it.
        result->setData(500);
        ASSERT_TRUE(app->runUntil([result] { return result->bShowUILoaded(); }));
    }
    // Leaves room for a repeated delivery to arrive, which would show as a second game counted.
    app->frames(2);

    // With 2 stored, the held case must end at 3 although the score was sent twice.
    EXPECT_EQ(store().getInt(PlayerHistory::kGamesPlayedKey, -1), c.playedAfter);
    EXPECT_EQ(store().getInt(PlayerHistory::kBestTileKey, -1), c.bestTileAfter);
    EXPECT_EQ(shownText(result->Txt_Played), "已玩 " + std::to_string(c.playedAfter) + " 局");
    EXPECT_EQ(shownText(result->Txt_BestTile), "历史最大方块 " + std::to_string(c.bestTileAfter));
}

// A smaller tile leaves the best alone (64 against 256) while the count still rises from 4 to 5.
// Negative stored values count as zero: -7 games become 1, and a best tile of -1 gives way to 16.
INSTANTIATE_TEST_SUITE_P(
    Stores, Page_EndHistoryTest,
    testing::Values(HistoryCase{"FirstGameEver", std::nullopt, std::nullopt, 64, true, 1, 64},
                    HistoryCase{"SmallerTileThanEver", 4, 256, 64, true, 5, 256},
                    HistoryCase{"LargerTileThanEver", 4, 32, 128, true, 5, 128},
                    HistoryCase{"CallHeldUntilLoadedCountsOnce", 2, 64, 64, false, 3, 64},
                    HistoryCase{"NegativeValuesReadAsNone", -7, -1, 16, true, 1, 16}),
    [](const testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

}  // namespace
