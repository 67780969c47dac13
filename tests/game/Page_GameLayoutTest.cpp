// Where the game view puts what comes and goes: the talk bubble leaves every cell free, the
// points of a move keep off the score, and on a screen of any shape the board and the buttons
// stay whole on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameWorld.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

class Page_GameLayoutTest : public GameWorld {
protected:
    /// The object's rectangle in render pixels, its canvas's scale included.
    static engine::Rect pixelRect(const engine::SceneObject& object) {
        const auto* layout = object.getComponent<engine::RectLayout>();
        EXPECT_NE(layout, nullptr) << object.name();
        if (layout == nullptr) {
            return {};
        }
        const engine::Rect local = layout->rect();
        const engine::Affine2 toWorld = layout->localToWorld();
        const engine::Vec2 low = toWorld.apply({local.x, local.y});
        const engine::Vec2 high = toWorld.apply({local.x + local.width, local.y + local.height});
        return {std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                std::abs(high.y - low.y)};
    }
    /// Whether `inner` lies inside a screen of `width` x `height` pixels centred on the origin.
    static bool onScreen(const engine::Rect& inner, int width, int height) {
        const float slack = 0.5f;
        return inner.x >= -width / 2.0f - slack && inner.y >= -height / 2.0f - slack &&
               inner.x + inner.width <= width / 2.0f + slack &&
               inner.y + inner.height <= height / 2.0f + slack;
    }
    static bool overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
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
        const engine::SceneObject& image = page->Img_icon[cell]->sceneObject();
        EXPECT_FALSE(overlap(shown, pixelRect(image))) << "cell " << cell;
    }
}

TEST_F(Page_GameLayoutTest, TheBoardAndTheButtonsStayWholeOnScreensOfEveryShape) {
    startGame();
    const struct {
        int width, height;
    } screens[] = {{1281, 720}, {1561, 720}, {1281, 800}, {1024, 768}, {720, 1280}, {1080, 2340}};
    for (const auto& screen : screens) {
        app->app().screen().setResolution(screen.width, screen.height, false);
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        for (int cell = 0; cell < 16; ++cell) {
            const engine::Rect shown = pixelRect(page->Img_icon[cell]->sceneObject());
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
        app->app().screen().setResolution(screen.width, screen.height, false);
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
            app->frames(1);
            ++framesSeen;
        }
        EXPECT_GT(framesSeen, 5) << size << ": the points were in sight for a moment";
        EXPECT_FALSE(gain->activeInHierarchy()) << size << ": and went";
    }
}

}  // namespace
