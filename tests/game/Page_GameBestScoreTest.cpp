// The best score in sight: on the title screen and beside the score, kept up to date when a
// game ends with a record.

#include <gtest/gtest.h>

#include "GameWorld.h"
#include "engine/store/SettingsStore.h"
#include "game/Page_End.h"
#include "ui/UIManager.h"

namespace {

class Page_GameBestScoreTest : public GameWorld {
protected:
    engine::SettingsStore& store() { return app->app().settings(); }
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
    page->board =
        Page_Game::Board{{{8, 16, 8, 0}, {16, 32, 64, 32}, {32, 64, 32, 64}, {64, 32, 64, 32}}};
    page->score = 5000;
    drag(kBoardCentre, 150, 0);
    ASSERT_TRUE(app->runUntil([] { return UIManager::checkTargetUIActive<Page_End>(); }));
    ASSERT_TRUE(app->runUntil([this] { return store().getInt("Mark", 0) == 5000; }));
    EXPECT_EQ(textOf("Tran_Game/panel/Txt_Mark"), "5000");
    EXPECT_EQ(textOf("Tran_Begin/Txt_Best"), "最高分 5000");
}

}  // namespace
