// The exit page: Continue hands the board back untouched, exit quits, and Continue holds the
// focus every time the page opens.

#include <gtest/gtest.h>

#include <string>

#include "audio/AudioCenter.h"
#include "audio/MusicManager.h"
#include "audio/SoundVolumes.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/PageWorld.h"
#include "game/Page_Exit.h"

namespace {

class Page_ExitTest : public PageWorld {
protected:
    void SetUp() override {
        PageWorld::SetUp();
        exitPage = loadPage<Page_Exit>();
        ASSERT_NE(exitPage, nullptr);
        startGame();
        // A few moves into the game.
        drag(kBoardCentre, 0, 150);
        drag(kBoardCentre, -150, 0);
    }

    /// The game page's panel button that opens the exit page, pressed as a player would.
    void openFromThePanel() {
        click("Tran_Game/panel/funbutton/btn_task0");
        app->frames(1);
        ASSERT_TRUE(UIManager::checkTargetUIActive<Page_Exit>());
    }

    Page_Exit* exitPage = nullptr;
};

TEST_F(Page_ExitTest, OpeningLocksTheBoardAndFocusesContinueEveryTime) {
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        openFromThePanel();
        EXPECT_TRUE(GameConst::Passed());
        ASSERT_NE(focusedObject(), nullptr);
        EXPECT_EQ(focusedObject(), &exitPage->Btn_Continue->sceneObject());
        EXPECT_TRUE(markShown(exitPage->Btn_Continue));
        EXPECT_FALSE(markShown(exitPage->Btn_exit));
        // Moving the focus to exit and leaving must not leave exit focused next time.
        press(engine::KeyCode::RightArrow);
        EXPECT_TRUE(markShown(exitPage->Btn_exit));
        const size_t swipes = traced("swipe").size();
        drag(kBoardCentre, 150, 0);
        EXPECT_EQ(traced("swipe").size(), swipes) << "the board is locked under the exit page";
        exitPage->OnClickContinue();
        app->frames(3);
    }
}

/// How the player presses a button of the page.
struct InputCase {
    const char* name;
    bool byRemote;

    friend void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }
};

// The two sliders are reached with the remote's arrows from Continue, turned with left and
// right, and what they choose is stored and heard: the effects player plays the next move at
// the chosen level, the music player sounds at its own.
TEST_F(Page_ExitTest, TheRemoteTurnsMusicOffAndEffectsDownAndBothAreStoredAndHeard) {
    openFromThePanel();
    engine::LogCapture log;
    press(engine::KeyCode::UpArrow);
    ASSERT_EQ(focusedObject(), &exitPage->Sld_Sound->sceneObject())
        << "up from Continue reached " << focusedObject()->name();
    EXPECT_EQ(exitPage->Sld_Sound->sceneObject().find("SelectedMark")->activeInHierarchy(), true);
    for (int i = 0; i < 3; ++i) {
        press(engine::KeyCode::LeftArrow);
    }
    press(engine::KeyCode::UpArrow);
    ASSERT_EQ(focusedObject(), &exitPage->Sld_Music->sceneObject()) << "up again";
    for (int i = 0; i < 12; ++i) {
        press(engine::KeyCode::LeftArrow);
    }

    EXPECT_EQ(store().getInt(SoundVolumes::kEffectsKey, -1), 7);
    EXPECT_EQ(store().getInt(SoundVolumes::kMusicKey, -1), 0);
    EXPECT_EQ(exitPage->Txt_SoundLevel->text(), "70%");
    EXPECT_EQ(exitPage->Txt_MusicLevel->text(), "关");
    // The effects control reports each of its changes; the music control reports nothing.
    EXPECT_EQ(log.count("音效大小："), 3);
    EXPECT_EQ(log.count("音效大小：7"), 1);

    ASSERT_TRUE(UIManager::musicManager());
    EXPECT_FLOAT_EQ(UIManager::musicManager()->audioSource->volume(), 0.0f);
    engine::AudioSystem& audio = engine::AudioSystem::of(app->app().runtime());
    exitPage->OnClickContinue();
    app->frames(2);
    audio.clearPlayRecord();
    drag(kBoardCentre, 0, -150);
    drag(kBoardCentre, 0, 150);
    ASSERT_FALSE(audio.playRecord().empty());
    const engine::PlayRecordEntry& move = audio.playRecord().back();
    EXPECT_EQ(move.clip, "move.wav");
    EXPECT_FLOAT_EQ(move.volume, 0.7f) << "the one-shot plays at the chosen level";
    EXPECT_FLOAT_EQ(audio.loudness(*AudioCenter::instance()->audioSource), 0.7f);

    // Opened again, the page shows what is stored.
    openFromThePanel();
    EXPECT_FLOAT_EQ(exitPage->Sld_Sound->value(), 7);
    EXPECT_FLOAT_EQ(exitPage->Sld_Music->value(), 0);
}

class Page_ExitContinueTest : public Page_ExitTest,
                              public testing::WithParamInterface<InputCase> {};

TEST_P(Page_ExitContinueTest, ReturnsToTheSameBoardAndScore) {
    const Page_Game::Board board = page->board;
    const int score = page->score;
    openFromThePanel();
    const size_t swipes = traced("swipe").size();
    engine::LogCapture log;
    if (GetParam().byRemote) {
        press(engine::KeyCode::RemoteSelect);
    } else {
        clickOn(*exitPage, "bg/Btn_Continue");
    }
    app->frames(2);
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
    EXPECT_FALSE(GameConst::Passed());
    EXPECT_EQ(page->board, board);
    EXPECT_EQ(page->score, score);
    EXPECT_TRUE(shown("Tran_Game"));
    EXPECT_FALSE(log.contains("打开了Page_Game")) << "the game page is not refreshed";
    EXPECT_FALSE(app->app().runtime().quitRequested());
    drag(kBoardCentre, 0, -150);
    EXPECT_EQ(traced("swipe").size(), swipes + 1) << "the board takes swipes again";
}

INSTANTIATE_TEST_SUITE_P(Inputs, Page_ExitContinueTest,
                         testing::Values(InputCase{"Pointer", false}, InputCase{"RemoteOk", true}),
                         [](const testing::TestParamInfo<InputCase>& info) {
                             return std::string(info.param.name);
                         });

class Page_ExitQuitTest : public Page_ExitTest, public testing::WithParamInterface<InputCase> {};

TEST_P(Page_ExitQuitTest, ExitLogsAndQuits) {
    openFromThePanel();
    engine::LogCapture log;
    if (GetParam().byRemote) {
        press(engine::KeyCode::RightArrow);
        press(engine::KeyCode::RemoteSelect);
    } else {
        clickOn(*exitPage, "bg/Btn_exit");
    }
    EXPECT_EQ(log.count("退出"), 1);
    EXPECT_TRUE(app->app().runtime().quitRequested());
}

INSTANTIATE_TEST_SUITE_P(Inputs, Page_ExitQuitTest,
                         testing::Values(InputCase{"Pointer", false},
                                         InputCase{"RemoteRightThenOk", true}),
                         [](const testing::TestParamInfo<InputCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Page_ExitTest, ARemovedPageLeavesItsButtonsAlone) {
    engine::Button* exitButton = exitPage->Btn_exit.get();
    ASSERT_NE(exitButton, nullptr);
    exitPage->OnAutoRelease();
    EXPECT_FALSE(exitPage->Btn_exit);
    EXPECT_FALSE(exitPage->Btn_Continue);
    exitButton->press();
    EXPECT_FALSE(app->app().runtime().quitRequested()) << "the click action was detached";
}

// The exit page's template arrives at start-up while the page is hidden: it must not take the
// remote's focus from the page that is showing (OK would then act on nothing visible).
TEST_F(PageWorld, LoadingHiddenLeavesTheFocusWithThePageShowing) {
    UIManager::openUI<Page_Game>();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); })) << "no login";
    engine::SceneObject* before = focusedObject();
    ASSERT_NE(before, nullptr) << "the prompt takes the focus";
    loadPage<Page_Exit>();
    EXPECT_EQ(focusedObject(), before);
}

// Over the title's agreement prompt, the prompt's buttons lie beside the exit page's own: the
// arrow keys must stay on the exit page, and the prompt gets them back once it closes.
TEST_F(PageWorld, TheRemoteStaysOnTheExitPageAndThePageBeneathGetsItBack) {
    Page_Exit* exitPage = loadPage<Page_Exit>();
    ASSERT_NE(exitPage, nullptr);
    UIManager::openUI<Page_Game>();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); })) << "no login";

    UIManager::openUI<Page_Exit>();
    app->frames(1);
    for (engine::KeyCode key : {engine::KeyCode::RightArrow, engine::KeyCode::DownArrow,
                                engine::KeyCode::RightArrow, engine::KeyCode::UpArrow}) {
        press(key);
        ASSERT_NE(focusedObject(), nullptr);
        EXPECT_TRUE(focusedObject() == &exitPage->Btn_exit->sceneObject() ||
                    focusedObject() == &exitPage->Btn_Continue->sceneObject() ||
                    focusedObject() == &exitPage->Sld_Music->sceneObject() ||
                    focusedObject() == &exitPage->Sld_Sound->sceneObject())
            << "the focus left the exit page for " << focusedObject()->name();
    }
    // Up from the buttons reaches the effects slider; down leads back to the buttons.
    press(engine::KeyCode::DownArrow);
    press(engine::KeyCode::LeftArrow);
    ASSERT_EQ(focusedObject(), &exitPage->Btn_Continue->sceneObject());
    press(engine::KeyCode::RemoteSelect);
    app->frames(3);
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
    EXPECT_TRUE(shown("Tran_Begin/Tips")) << "nothing under the exit page was pressed";

    UIManager::eventSystem()->setSelected(child("Tran_Begin/Tips/NO"));
    press(engine::KeyCode::RightArrow);
    EXPECT_EQ(focusedObject(), child("Tran_Begin/Tips/YES")) << "the prompt navigates again";
}

// The Back key opens the exit page on the title screen too, where the board is locked; its
// Continue must leave it locked, or swipes on the title would play the hidden board (and a
// full one would end a game nobody sees).
TEST_F(PageWorld, ContinueOverTheTitleLeavesTheBoardLocked) {
    Page_Exit* exitPage = loadPage<Page_Exit>();
    ASSERT_NE(exitPage, nullptr);
    UIManager::openUI<Page_Game>();
    ASSERT_TRUE(app->runUntil([this] { return shown("Tran_Begin/Tips"); })) << "no login";
    ASSERT_TRUE(GameConst::Passed());

    UIManager::openUI<Page_Exit>();
    clickOn(*exitPage, "bg/Btn_Continue");
    app->frames(3);
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Exit>());
    EXPECT_TRUE(GameConst::Passed());
    drag(kBoardCentre, 150, 0);
    EXPECT_TRUE(traced("swipe").empty()) << "the hidden board moved";
}

}  // namespace
