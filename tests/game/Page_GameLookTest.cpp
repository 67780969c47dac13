// What the page in play looks like: skins on every cell and task icon, and the drawn picture.

#include <gtest/gtest.h>

#include <string>

#include "GameWorld.h"
#include "core/GameConst.h"
#include "engine/app/App.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "resources/LoadSpriteManager.h"

namespace {

using Board = Page_Game::Board;

class Page_GameLookTest : public GameWorld {
protected:
    /// The sprite a skin shows for a value, once loaded; nullptr before.
    static const engine::Sprite* skinSprite(const std::string& skin, int value) {
        const auto& cache = UISystem::LoadSpriteManager::_mdicLoadSprite();
        auto found = cache.find("Sprite/" + skin + "/" + std::to_string(value) + "@obj");
        return found == cache.end() ? nullptr : found->second.get();
    }
    /// Whether an image shows the skin's loaded sprite for a value.
    static bool shows(const engine::Image& image, const std::string& skin, int value) {
        const engine::Sprite* expected = skinSprite(skin, value);
        return expected != nullptr && image.sprite().get() == expected;
    }
    /// Whether every tile and task icon shows the skin's sprite.
    bool allIn(const std::string& skin) const {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const int value = page->board[row][column];
                if (value != 0 && !shows(*page->boardImg[row][column], skin, value)) {
                    return false;
                }
            }
        }
        for (size_t slot = 0; slot < page->tasks().taskList.size(); ++slot) {
            if (!shows(*page->taskIcons[slot], skin, page->tasks().taskList[slot].targetlevel())) {
                return false;
            }
        }
        return true;
    }
    /// The centre pixel of a board cell.
    static engine::Vec2 cellPixel(int row, int column) {
        const float offsets[] = {-231, -77, 77, 231};
        return {kBoardCentre.x + offsets[column], kBoardCentre.y + offsets[row]};
    }
};

TEST_F(Page_GameLookTest, ASkinChangeRedrawsEveryTileAndTaskIcon) {
    startGame();
    page->board = Board{{{2, 4, 8, 16}, {32, 64, 128, 256}, {512, 1024, 2048, 0}, {}}};
    page->refresh_show();
    ASSERT_TRUE(app->runUntil([this] { return allIn("def"); }));

    GameConst::UpdateSkin("neon");
    ASSERT_TRUE(app->runUntil([this] { return allIn("neon"); }))
        << "not every cell or icon changed";
    EXPECT_NE(skinSprite("neon", 2), skinSprite("def", 2));
}

bool near(engine::Color got, const char* hex) {
    const auto channel = [&](int i) {
        return std::stoi(std::string(hex + 1 + 2 * i, 2), nullptr, 16) / 255.0f;
    };
    return std::abs(got.r - channel(0)) < 0.02f && std::abs(got.g - channel(1)) < 0.02f &&
           std::abs(got.b - channel(2)) < 0.02f;
}

// The picture of a game in play: the navy page, the board frame, empty cells, drawn tiles,
// and the panel, where a player expects them.
TEST_F(Page_GameLookTest, TheDrawnPageInPlay) {
    startGame();
    page->board = Board{{{2, 0, 0, 0}, {}, {}, {0, 0, 0, 2048}}};
    page->refresh_show();
    ASSERT_TRUE(app->runUntil([this] { return allIn("def"); }));
    engine::Renderer& renderer = *app->app().runtime().stage<engine::Renderer>();
    renderer.drawNow();

    EXPECT_TRUE(near(renderer.pixelAt(5, 5), "#0F1A2B")) << "page background";
    EXPECT_TRUE(near(renderer.pixelAt(static_cast<int>(kBoardCentre.x) - 308, 360), "#1B2A41"))
        << "board frame";
    const engine::Vec2 empty = cellPixel(1, 1);
    EXPECT_TRUE(near(renderer.pixelAt(static_cast<int>(empty.x), static_cast<int>(empty.y) - 50),
                     "#24364F"))
        << "empty cell";
    for (auto [row, column] : {std::pair{0, 0}, std::pair{3, 3}}) {
        const engine::Vec2 tile = cellPixel(row, column);
        const engine::Color face =
            renderer.pixelAt(static_cast<int>(tile.x) - 40, static_cast<int>(tile.y) - 40);
        EXPECT_FALSE(near(face, "#24364F")) << "a tile is drawn at " << row << "," << column;
        EXPECT_GT(face.a, 0.99f);
    }
    EXPECT_TRUE(near(renderer.pixelAt(1185, 665), "#16233A")) << "the panel";
}

}  // namespace
