// Tasks, talk lines and score goals on the real page, with the manual clock and a fixed seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameWorld.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "data/TalkDataConfigDB.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

namespace {

using Board = Page_Game::Board;

class Page_GameTaskTalkTest : public GameWorld {
protected:
    /// Three tasks with distinct targets: all three are drawn, in an order the seed decides.
    void useThreeTasks() { useTaskTable({{1, 8, 3, 50}, {2, 16, 2, 70}, {3, 256, 1, 1000}}); }

    /// The slot of the task whose target is `target`.
    size_t slotOf(int target) const {
        auto found = std::find_if(page->tasks().taskList.begin(), page->tasks().taskList.end(),
                                  [&](const auto& task) { return task.targetlevel() == target; });
        EXPECT_NE(found, page->tasks().taskList.end()) << "no task for " << target;
        return static_cast<size_t>(found - page->tasks().taskList.begin());
    }
    std::string taskText(size_t slot) const {
        return textOf("Tran_Game/panel/Txt_task" + std::to_string(slot));
    }
    void swipeLeft(const Board& board) {
        page->board = board;
        drag(kBoardCentre, -150, 0);
    }
    std::string talkLine(uint32_t id) const {
        return TalkDataConfigDB::Instance().GetItemByID(id)->talktxt();
    }
};

TEST_F(Page_GameTaskTalkTest, ATaskCountsItsMergesAndPaysOnEveryOneFromTheTargetOn) {
    useThreeTasks();
    startGame();
    ASSERT_EQ(page->tasks().taskList.size(), 3u);
    const size_t slot = slotOf(8);
    EXPECT_EQ(taskText(slot), "0/3");

    page->score = 0;
    // Three merges that make an 8 in one move, counted in order: 1/3, 2/3, then done.
    swipeLeft(Board{{{4, 4, 4, 4}, {4, 4, 0, 0}, {}, {}}});
    EXPECT_EQ(taskText(slot), "已完成");
    EXPECT_EQ(page->score, 3 * 8 + 50);
    EXPECT_EQ(played("taskOver"), 1);
    EXPECT_EQ(traced("task " + std::to_string(slot) + " "),
              (std::vector<std::string>{"task " + std::to_string(slot) + " target 8 0/3",
                                        "task " + std::to_string(slot) + " 1/3",
                                        "task " + std::to_string(slot) + " 2/3",
                                        "task " + std::to_string(slot) + " done bonus 50"}));

    swipeLeft(Board{{{4, 4, 0, 0}, {}, {}, {}}});
    EXPECT_EQ(page->score, 3 * 8 + 50 + 8 + 50) << "a fourth merge pays the bonus again";
    EXPECT_EQ(taskText(slot), "已完成");
    EXPECT_EQ(played("taskOver"), 1) << "silently";
    EXPECT_EQ(taskText(slotOf(16)), "0/2") << "other tasks are untouched";
}

TEST_F(Page_GameTaskTalkTest, FixedLinesComeForTheFirst256And512WhileLargest) {
    startGame();
    swipeLeft(Board{{{128, 128, 0, 0}, {}, {}, {}}});
    EXPECT_EQ(textOf("Tran_Game/Tran_tips/Txt_Tips"), talkLine(1));
    EXPECT_TRUE(shown("Tran_Game/Tran_tips"));

    page->Txt_Tips->setText("-");
    swipeLeft(Board{{{128, 128, 0, 0}, {}, {}, {}}});
    EXPECT_EQ(textOf("Tran_Game/Tran_tips/Txt_Tips"), "-") << "256 is no longer new";

    swipeLeft(Board{{{256, 256, 0, 0}, {}, {}, {}}});
    EXPECT_EQ(textOf("Tran_Game/Tran_tips/Txt_Tips"), talkLine(2));
    EXPECT_EQ(page->tasks().curMaxGrade, 512);
}

TEST_F(Page_GameTaskTalkTest, Every2048ShowsTheBannerForTwoSecondsAndPlayGoesOn) {
    startGame();
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        swipeLeft(Board{{{1024, 1024, 0, 0}, {}, {}, {}}});
        EXPECT_TRUE(shown("Tran_win"));
        EXPECT_TRUE(GameMain::if_game_over());
        EXPECT_EQ(played("win"), time);
        seconds(1.8);
        EXPECT_TRUE(shown("Tran_win"));
        seconds(0.4);
        EXPECT_FALSE(shown("Tran_win"));
        EXPECT_FALSE(GameMain::if_game_over());
        EXPECT_FALSE(GameConst::Passed()) << "the game goes on";
    }
}

// The 4096 merge ends the game inside the move: the result page gets the score with the 4096
// and without the merge that comes after it in the same move.
TEST_F(Page_GameTaskTalkTest, A4096EndsTheGameAtOnceWithItsOwnValueInTheScore) {
    StandInPage& result = standIn("Page_End");
    startGame();
    page->score = 100;
    swipeLeft(Board{{{2048, 2048, 0, 0}, {2, 2, 0, 0}, {}, {}}});
    EXPECT_EQ(result.scores, std::vector<int>{100 + 4096});
    EXPECT_EQ(page->score, 100 + 4096 + 4);
    EXPECT_TRUE(GameConst::Passed());
    EXPECT_TRUE(GameMain::if_game_over());
    EXPECT_TRUE(result.sceneObject().activeSelf());
}

// A move that ends the game by a 4096 may also leave a full board without a merge, or make a
// second 4096: the game still ends once, as the 4096 ended it, and without the losing sound.
TEST_F(Page_GameTaskTalkTest, A4096EndsTheGameOnceWhateverElseTheMoveLeaves) {
    struct Case {
        const char* what;
        Board board;
        int score;
    };
    const Case cases[] = {
        // The tile placed after the move can only go to the top right, beside an 8 and a 16.
        {"a full board without a merge",
         Board{{{2048, 2048, 32, 8}, {2, 4, 2, 16}, {4, 2, 4, 2}, {2, 4, 2, 4}}}, 4096},
        {"a second 4096", Board{{{2048, 2048, 2048, 2048}, {}, {}, {}}}, 4096},
    };
    StandInPage& result = standIn("Page_End");
    startGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        result.scores.clear();
        page->reset_game();
        const int lossesBefore = played("loss");
        const size_t endsBefore = traced("game over").size();
        page->score = 0;
        swipeLeft(c.board);
        EXPECT_EQ(result.scores, std::vector<int>{c.score});
        EXPECT_EQ(traced("game over").size(), endsBefore + 1);
        EXPECT_EQ(played("loss"), lossesBefore);
        EXPECT_TRUE(GameConst::Passed());
        EXPECT_TRUE(result.sceneObject().activeSelf());
        UIManager::closeUIInRoot(std::string_view("Page_End"));
    }
}

TEST_F(Page_GameTaskTalkTest, RandomLinesComeEvery5To10SecondsAndNeverRepeat) {
    startGame();
    seconds(90);
    const std::vector<std::string> lines = traced("talk ");
    ASSERT_GE(lines.size(), 8u);
    ASSERT_LE(lines.size(), 18u);
    std::vector<double> times;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].rfind("talk ", 0) == 0) {
            times.push_back(traceTimes[i]);
        }
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(lines[i], lines[i - 1]) << "line " << i;
        const int id = std::stoi(lines[i].substr(5));
        EXPECT_GE(id, 4) << lines[i];
        const double gap = times[i] - times[i - 1];
        EXPECT_GE(gap, 5 - 0.05);
        EXPECT_LE(gap, 10 + 0.1);
    }
}

/// A way of starting play that could start the talk twice.
struct StartCase {
    const char* name;
    void (*start)(GameWorld& world, engine::Input& input);
    /// New games begun, each drawing its own tasks.
    size_t games;

    friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

class TalkTimerTest : public Page_GameTaskTalkTest, public testing::WithParamInterface<StartCase> {
public:
    using GameWorld::click;
    using GameWorld::startGame;
    testing_support::TestApp& running() { return *app; }
    /// The title screen with the begin button showing.
    void toBeginButton() {
        UIManager::openUI<Page_Game>();
        ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); }));
        click("Tran_Begin/Tips/YES");
        ASSERT_TRUE(shown("Tran_Begin/Button"));
    }
};

// Whatever starts the game, one talk timer runs: random lines come 5 to 10 s apart, never
// closer, and a second press of Begin before the game view shows begins nothing more.
TEST_P(TalkTimerTest, OneTimerRunsAndBeginActsOncePerTitle) {
    const StartCase& c = GetParam();
    c.start(*this, *app->app().runtime().stage<engine::Input>());
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Game"); }, 30));
    seconds(1);
    EXPECT_EQ(traced("task 0 target").size(), c.games) << "new games begun";
    const size_t before = trace.size();
    seconds(120);
    std::vector<double> times;
    for (size_t i = before; i < trace.size(); ++i) {
        if (trace[i].rfind("talk ", 0) == 0) {
            times.push_back(traceTimes[i]);
        }
    }
    EXPECT_GE(times.size(), 11u) << "a line at least every 10 s";
    EXPECT_LE(times.size(), 24u) << "a line at most every 5 s";
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 5 - 0.05) << "lines " << i - 1 << " and " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, TalkTimerTest,
    testing::Values(
        StartCase{"BeginClickedTwice",
                  [](GameWorld& world, engine::Input& input) {
                      auto& test = static_cast<TalkTimerTest&>(world);
                      test.toBeginButton();
                      test.click("Tran_Begin/Button");
                      test.running().frames(3);
                      ASSERT_TRUE(
                          input.click("UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Button").ok());
                  },
                  1},
        StartCase{"BeginClickedThenOkOnTheRemote",
                  [](GameWorld& world, engine::Input& input) {
                      auto& test = static_cast<TalkTimerTest&>(world);
                      test.toBeginButton();
                      test.click("Tran_Begin/Button");
                      test.running().frames(3);
                      input.pressKey(engine::KeyCode::Space);
                  },
                  1},
        StartCase{"PageReopenedDuringAGame",
                  [](GameWorld& world, engine::Input&) {
                      static_cast<TalkTimerTest&>(world).startGame();
                      // Opening the page while logged in begins a new game at once.
                      UIManager::openUI<Page_Game>();
                  },
                  2}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A second line within the bubble's 2 s replaces the text, and the first pending hide still
// hides the bubble on time.
TEST_F(Page_GameTaskTalkTest, ASecondLineReplacesTheTextAndTheFirstHideStillHides) {
    startGame();
    page->Txt_Tips->setText("first");
    page->showTalk();
    seconds(1);
    page->Txt_Tips->setText("second");
    page->showTalk();
    EXPECT_EQ(textOf("Tran_Game/Tran_tips/Txt_Tips"), "second");
    seconds(1.2);
    EXPECT_FALSE(shown("Tran_Game/Tran_tips"));
}

TEST_F(Page_GameTaskTalkTest, NoTalkAfterTheGameEndsButAPendingHideStillRuns) {
    startGame();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Game/Tran_tips"); }, 11 * 60));
    const size_t linesBefore = traced("talk ").size();
    page->gameOver();
    seconds(2.1);
    EXPECT_FALSE(shown("Tran_Game/Tran_tips"));
    seconds(30);
    EXPECT_EQ(traced("talk ").size(), linesBefore);
}

struct TaskTableCase {
    const char* name;
    std::vector<std::array<int, 4>> records;
    size_t tasks;
};

// Tables that cannot give three tasks would keep the draw going for ever: the page takes what
// it can, says so once, and goes on.
TEST_F(Page_GameTaskTalkTest, TaskTablesThatCannotGiveThreeTasksDoNotHang) {
    const TaskTableCase cases[] = {
        {"two records", {{1, 8, 1, 1}, {2, 16, 1, 1}}, 2},
        {"one target three times", {{1, 8, 1, 1}, {2, 8, 1, 1}, {3, 8, 1, 1}}, 1},
        {"an ID beyond the count", {{1, 8, 1, 1}, {2, 16, 1, 1}, {5, 32, 1, 1}}, 2},
        {"empty", {}, 0},
    };
    startGame();
    for (const TaskTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        useTaskTable(c.records);
        engine::LogCapture log;
        page->reset_Task();
        EXPECT_EQ(page->tasks().taskList.size(), c.tasks);
        EXPECT_EQ(log.count("the task table gives only"), 1);
        EXPECT_EQ(taskText(2), "") << "an empty slot shows nothing";
    }
}

TEST_F(Page_GameTaskTalkTest, ATalkTableWithOneRandomLineRepeatsItAndNoneEndsTheTalk) {
    useTalkTable(4);
    engine::LogCapture log;
    startGame();
    seconds(25);
    const std::vector<std::string> lines = traced("talk ");
    ASSERT_GE(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line, "talk 4 line 4");
    }
    EXPECT_EQ(log.count("holds a single random line"), 1);

    useTalkTable(3);
    page->reset_game();
    const size_t before = traced("talk ").size();
    seconds(15);
    EXPECT_EQ(traced("talk ").size(), before);
    EXPECT_EQ(log.count("holds no random line"), 1);
}

}  // namespace
