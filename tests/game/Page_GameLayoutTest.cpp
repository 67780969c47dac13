// Where the game view puts what comes and goes: the talk bubble leaves every cell free, the
// points of a move keep off the score, and on a screen of any shape the board and the buttons
// stay whole on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameWorld.h"
#include "LayoutMeasure.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

class Page_GameLayoutTest : public GameWorld {
protected:
    static engine::Rect pixelRect(const engine::SceneObject& object) {
        EXPECT_NE(object.getComponent<engine::RectLayout>(), nullptr) << object.name();
        return layout_measure::pixelRect(object);
    }
    static bool onScreen(const engine::Rect& inner, int width, int height) {
        return layout_measure::onScreen(inner, width, height);
    }
    static bool overlap(const engine::Rect& a, const engine::Rect& b) {
        return layout_measure::overlap(a, b);
    }

    /// What the player reads or presses on the game view, by path below the page's visual.
    static std::vector<std::string> playedParts() {
        std::vector<std::string> parts = {"Tran_Game/gameRoot",
                                          "Tran_Game/panel/Lbl_Score",
                                          "Tran_Game/panel/Txt_Score",
                                          "Tran_Game/panel/Lbl_Mark",
                                          "Tran_Game/panel/Txt_Mark",
                                          "Tran_Game/panel/Lbl_Task",
                                          "Tran_Game/panel/funbutton/btn_task0",
                                          "Tran_Game/panel/funbutton/btn_task1"};
        for (int task = 0; task < 3; ++task) {
            parts.push_back("Tran_Game/panel/Img_taskIcon" + std::to_string(task));
            parts.push_back("Tran_Game/panel/Txt_task" + std::to_string(task));
        }
        return parts;
    }

    /// The rectangle of the object at `path`, failing the test when there is none.
    engine::Rect partRect(const std::string& path) const {
        const engine::SceneObject* object = child(path);
        EXPECT_NE(object, nullptr) << path;
        return object != nullptr ? pixelRect(*object) : engine::Rect{};
    }

    /// Every pair of `paths` whose rectangles overlap, and every one not whole on screen.
    std::vector<std::string> layoutFaults(const std::vector<std::string>& paths, int width,
                                          int height) const {
        std::vector<std::string> faults;
        for (size_t i = 0; i < paths.size(); ++i) {
            const engine::Rect shown = partRect(paths[i]);
            if (!onScreen(shown, width, height)) {
                faults.push_back(paths[i] + " leaves the screen");
            }
            for (size_t j = i + 1; j < paths.size(); ++j) {
                if (overlap(shown, partRect(paths[j]))) {
                    faults.push_back(paths[i] + " overlaps " + paths[j]);
                }
            }
        }
        return faults;
    }

    void showOn(int width, int height) {
        app->app().runtime().screen().setCurrentResolution(width, height);
        app->app().runtime().screen().setResolution(width, height, false);
        seconds(0.05);
    }
};

TEST_F(Page_GameLayoutTest, TheTalkBubbleCoversNoCell) {
    startGame();
    page->showTalk();
    engine::SceneObject* bubble = child("Tran_Game/Tran_tips");
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->activeInHierarchy());
    const engine::Rect shown = pixelRect(*bubble);
    for (int cell = 0; cell < 16; ++cell) {
        const engine::SceneObject& image = page->boardImg[cell / 4][cell % 4]->sceneObject();
        EXPECT_FALSE(overlap(shown, pixelRect(image))) << "cell " << cell;
    }
}

TEST_F(Page_GameLayoutTest, TheBoardAndTheButtonsStayWholeOnScreensOfEveryShape) {
    startGame();
    const struct {
        int width, height;
    } screens[] = {{1281, 720}, {1561, 720}, {1281, 800}, {1024, 768}, {720, 1280}, {1080, 2340}};
    for (const auto& screen : screens) {
        app->app().runtime().screen().setResolution(screen.width, screen.height, false);
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        for (int cell = 0; cell < 16; ++cell) {
            const engine::Rect shown = pixelRect(page->boardImg[cell / 4][cell % 4]->sceneObject());
            EXPECT_TRUE(onScreen(shown, screen.width, screen.height)) << size << " cell " << cell;
        }
        for (const auto* button : {&page->btn_task0, &page->btn_task1}) {
            ASSERT_TRUE(*button);
            const engine::Rect shown = pixelRect((*button)->sceneObject());
            EXPECT_TRUE(onScreen(shown, screen.width, screen.height))
                << size << " " << (*button)->sceneObject().name();
        }
    }
}

// "+4" drawn over "8" read as "+84": the points rise clear of the score's digits and its label
// all the way, smaller than the score and in a colour of their own.
TEST_F(Page_GameLayoutTest, ThePointsOfAMoveNeverCoverTheScoreOrItsLabel) {
    startGame();
    const engine::Text* score = page->Txt_Score.get();
    const engine::SceneObject* label = child("Tran_Game/panel/Lbl_Score");
    const engine::SceneObject* gain = child("Tran_Game/panel/Txt_ScoreGain");
    ASSERT_NE(score, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(gain, nullptr);
    const auto* gainText = gain->getComponent<engine::Text>();
    ASSERT_NE(gainText, nullptr);
    EXPECT_LT(gainText->fontSize(), score->fontSize());
    EXPECT_NE(gainText->color(), score->color());

    const struct { int width, height; } screens[] = {{1280, 720}, {720, 1280}};
    for (const auto& screen : screens) {
        app->app().runtime().screen().setResolution(screen.width, screen.height, false);
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        page->board = Page_Game::Board{{{4, 4, 0, 0}, {}, {}, {}}};
        page->score = 80;
        drag(kBoardCentre, -150, 0);
        ASSERT_TRUE(gain->activeInHierarchy()) << size;
        int framesSeen = 0;
        while (gain->activeInHierarchy() && framesSeen < 120) {
            const engine::Rect shown = pixelRect(*gain);
            EXPECT_FALSE(overlap(shown, pixelRect(score->sceneObject())))
                << size << " frame " << framesSeen << " over the digits";
            EXPECT_FALSE(overlap(shown, pixelRect(*label)))
                << size << " frame " << framesSeen << " over the label";
            EXPECT_FALSE(overlap(shown, partRect("Tran_Game/gameRoot")))
                << size << " frame " << framesSeen << " over the board";
            app->frames(1);
            ++framesSeen;
        }
        EXPECT_GT(framesSeen, 5) << size << ": the points were in sight for a moment";
        EXPECT_FALSE(gain->activeInHierarchy()) << size << ": and went";
    }
}

// Upright phones: the board spans the width, with the scores, the tasks and the buttons
// above or below it, none over another and all on screen.
TEST_F(Page_GameLayoutTest, AnUprightScreenPutsTheBoardAcrossTheWidth) {
    startGame();
    // The record tag shows once the score passes the best: it belongs with the scores too.
    engine::SceneObject* recordTag = child("Tran_Game/panel/Tran_BestNew");
    ASSERT_NE(recordTag, nullptr);
    recordTag->setActive(true);
    std::vector<std::string> parts = playedParts();
    parts.push_back("Tran_Game/panel/Tran_BestNew");
    const struct { int width, height; } screens[] = {{720, 1280}, {1080, 2340}, {1080, 1920}};
    for (const auto& screen : screens) {
        showOn(screen.width, screen.height);
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        EXPECT_GE(partRect("Tran_Game/gameRoot").width, 0.9f * screen.width) << size;
        EXPECT_EQ(layoutFaults(parts, screen.width, screen.height), std::vector<std::string>{})
            << size;
    }
}

// Turning the phone switches the layout on the next frame, and turning it back restores the
// wide one exactly; a button is pressed by its path in either.
TEST_F(Page_GameLayoutTest, TurningTheScreenSwitchesTheLayoutAtOnce) {
    startGame();
    showOn(1280, 720);
    const engine::Rect wideBoard = partRect("Tran_Game/gameRoot");
    EXPECT_LT(wideBoard.width, 0.6f * 1280);

    app->app().runtime().screen().setCurrentResolution(720, 1280);
    seconds(0.02);
    EXPECT_EQ(app->app().runtime().screen().renderWidth(), 720);
    EXPECT_GE(partRect("Tran_Game/gameRoot").width, 0.9f * 720);
    const engine::SceneObject* board = child("Tran_Game/gameRoot");
    ASSERT_NE(board, nullptr);
    EXPECT_GT(board->transform().localPosition().y, 0) << "the board sits above the centre";
    ASSERT_TRUE(page->btn_task1);
    int clicks = 0;
    engine::Connection counted = page->btn_task1->onClick().connect([&] { ++clicks; });
    click("Tran_Game/panel/funbutton/btn_task1");
    EXPECT_EQ(clicks, 1) << "the press by path missed the turned button";

    app->app().runtime().screen().setCurrentResolution(1280, 720);
    seconds(0.02);
    EXPECT_EQ(partRect("Tran_Game/gameRoot"), wideBoard);
    EXPECT_EQ(board->transform().localPosition().y, 0);
}

// The companion's bubble comes every few seconds: it must leave the board, the scores and the
// tasks readable in both orientations.
TEST_F(Page_GameLayoutTest, TheTalkBubbleLeavesTheBoardScoresAndTasksFree) {
    startGame();
    page->showTalk();
    const struct {
        int width, height;
    } screens[] = {{1280, 720}, {1281, 720}, {1561, 720}, {720, 1280}, {1080, 2340}};
    for (const auto& screen : screens) {
        showOn(screen.width, screen.height);
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        ASSERT_TRUE(shown("Tran_Game/Tran_tips")) << size;
        const engine::Rect bubble = partRect("Tran_Game/Tran_tips");
        EXPECT_TRUE(onScreen(bubble, screen.width, screen.height)) << size;
        for (const std::string& part : playedParts()) {
            if (part.find("btn_task") == std::string::npos) {
                EXPECT_FALSE(overlap(bubble, partRect(part))) << size << " " << part;
            }
        }
    }
}

}  // namespace
