// Where the game view puts what comes and goes: the talk bubble leaves every cell free.

#include <gtest/gtest.h>

#include <string>

#include "GameWorld.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Image.h"

namespace {

class Page_GameLayoutTest : public GameWorld {
protected:
    /// The object's rectangle in UI world units (the game view neither turns nor scales).
    static engine::Rect worldRect(const engine::SceneObject& object) {
        const auto* layout = object.getComponent<engine::RectLayout>();
        EXPECT_NE(layout, nullptr) << object.name();
        if (layout == nullptr) {
            return {};
        }
        const engine::Vec2 centre = layout->worldCenter();
        const engine::Vec2 size = layout->size();
        return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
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
    const engine::Rect shown = worldRect(*bubble);
    for (int cell = 0; cell < 16; ++cell) {
        const engine::SceneObject& image = page->Img_icon[cell]->sceneObject();
        EXPECT_FALSE(overlap(shown, worldRect(image))) << "cell " << cell;
    }
}

}  // namespace
