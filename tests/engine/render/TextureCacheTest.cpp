#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestScene.h"

namespace {

using ui_test::UiTestScene;

// A 64 x 64 gradient, opaque or fading out to the right, so that a resampled copy made from
// other pixels (or none) shows.
std::vector<uint8_t> gradient(bool fades) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            pixels.insert(pixels.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(255 - x * 2),
                                         uint8_t(fades ? 255 - x * 3 : 255)});
        }
    }
    return pixels;
}

std::shared_ptr<const engine::Sprite> spriteOf(std::shared_ptr<const engine::Texture> texture) {
    const int width = texture->width();
    const int height = texture->height();
    return std::make_shared<engine::Sprite>(
        engine::Sprite{texture->name(), std::move(texture), {0, 0, width, height}, nullptr});
}

// Images resampled to their size on screen, at their own size, and turned, whose textures keep
// their pixels or let them go.
struct Page {
    UiTestScene ui;
    std::vector<std::shared_ptr<const engine::Texture>> textures;

    explicit Page(bool releasable) {
        ui.app().runtime().screen().setCurrentResolution(1280, 720);
        ui.app().runtime().screen().setResolution(1280, 720, false);
        ui.canvasObject.createChild("Camera");
        for (const bool fades : {false, true}) {
            const std::string name = fades ? "fading" : "opaque";
            auto plain = std::make_shared<engine::Texture>(name, 64, 64, gradient(fades));
            if (releasable) {
                auto png = engine::ImageCodec::encodePng(*plain);
                auto decoded = engine::ImageCodec::decodeReleasablePng(name, png.value());
                EXPECT_TRUE(decoded.ok()) << decoded.error();
                textures.push_back(decoded.value());
            } else {
                textures.push_back(plain);
            }
        }
        const struct {
            const char* name;
            engine::Vec2 size, position;
            float angle;
        } images[] = {
            {"Resampled", {100, 100}, {-400, 0}, 0},
            {"OwnSize", {64, 64}, {-200, 0}, 0},
            {"Turned", {100, 100}, {0, 0}, 30},
            {"FadingResampled", {150, 120}, {200, 0}, 0},
        };
        int index = 0;
        for (const auto& image : images) {
            engine::Image& drawn =
                ui.box(ui.canvasObject, image.name, image.size, image.position, {1, 1, 1, 1});
            drawn.setSprite(spriteOf(textures[index++ < 3 ? 0 : 1]));
            drawn.sceneObject().transform().setLocalRotation({0, 0, image.angle});
        }
    }

    // Draws a few frames whole, as frames that change elsewhere would.
    void drawFrames(int count) {
        for (int i = 0; i < count; ++i) {
            ui.renderer().invalidate();
            ui.test.frames(1);
        }
    }
};

// What a page shows at each step: first drawn, settled, in a larger window (copies at new
// sizes), and after a lost device (every texture again). Whether the released textures held
// their pixels at each settled step goes to `held`.
std::vector<std::vector<uint32_t>> drawSteps(bool releasable, std::vector<std::string>& held) {
    Page page(releasable);
    std::vector<std::vector<uint32_t>> steps;
    const auto checkHeld = [&](const char* step) {
        for (const auto& texture : page.textures) {
            if (texture->holdsPixels()) {
                held.push_back(texture->name() + " " + step);
            }
        }
    };
    const auto record = [&](const char* step, bool settled) {
        if (settled) {
            checkHeld(step);
        }
        steps.push_back(page.ui.renderer().outputPixels());
    };
    checkHeld("decoded");
    page.drawFrames(1);
    record("first frame", false);
    page.drawFrames(4);
    record("settled", true);
    page.ui.app().runtime().screen().setCurrentResolution(1920, 1080);
    page.ui.app().runtime().screen().setResolution(1281, 720, false);
    page.drawFrames(1);
    record("resized", false);
    SDL_Event event{};
    event.type = SDL_RENDER_DEVICE_RESET;
    page.ui.renderer().onSdlEvent(event);
    page.drawFrames(1);
    record("device lost", false);
    page.drawFrames(4);
    record("settled again", true);
    return steps;
}

TEST(TextureCache, AnImageThatLetsItsPixelsGoDrawsAsOneThatKeepsThem) {
    engine::LogCapture log;
    std::vector<std::string> keptHeld;
    std::vector<std::string> releasedHeld;
    const auto kept = drawSteps(false, keptHeld);
    const auto released = drawSteps(true, releasedHeld);
    EXPECT_EQ(releasedHeld, std::vector<std::string>());
    ASSERT_EQ(kept.size(), released.size());
    // The images are there to compare: the middle of the first is neither black nor missing.
    ASSERT_EQ(kept[0].size(), 1280u * 720u);
    EXPECT_NE(kept[0][360 * 1280 + 240] & 0xFFFFFF, 0u);
    const char* steps[] = {"first frame", "settled", "resized", "device lost", "settled again"};
    ASSERT_EQ(kept.size(), std::size(steps));
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(kept[i] == released[i]) << steps[i];
    }
    EXPECT_EQ(log.texts(), std::vector<std::string>());
}

// A tile and a score on a 1280 x 720 picture, shown at a size and a value.
struct TileAndScore {
    UiTestScene ui;
    engine::RectLayout* tile = nullptr;
    engine::Text* score = nullptr;

    TileAndScore() {
        ui.app().runtime().screen().setCurrentResolution(1280, 720);
        ui.app().runtime().screen().setResolution(1280, 720, false);
        ui.canvasObject.createChild("Camera");
        auto texture = std::make_shared<engine::Texture>("tile", 64, 64, gradient(true));
        engine::Image& image = ui.box(ui.canvasObject, "Tile", {100, 100}, {-300, 0}, {1, 1, 1, 1});
        image.setSprite(spriteOf(texture));
        tile = image.sceneObject().getComponent<engine::RectLayout>();
        score =
            &ui.place(ui.canvasObject, "Score", {600, 200}, {300, 0}).addComponent<engine::Text>();
        score->setFontSize(96);
    }

    void show(int size, int value) {
        tile->setSizeDelta({static_cast<float>(size), static_cast<float>(size)});
        score->setText(std::to_string(value));
        ui.renderer().invalidate();
        ui.test.frames(1);
    }
};

// What the caches hold and the picture once a tile and a score rest at a size and a value,
// after popping through thirty sizes while counting through thirty values, or not.
std::pair<int64_t, std::vector<uint32_t>> restingAfter(bool animated) {
    TileAndScore page;
    for (int i = 0; animated && i <= 30; ++i) {
        page.show(100 + i * 10, i * 7);
    }
    for (int i = 0; i < 3; ++i) {
        page.show(200, 999);
    }
    return {page.ui.renderer().cachedBytes(), page.ui.renderer().outputPixels()};
}

// Once the pop and the count are over, the caches hold little more than for a page that only
// ever showed the resting state, and draw it the same.
TEST(TextureCache, CopiesAndTextsNoLongerDrawnAreLetGoPastAShareOfThePicture) {
    engine::LogCapture log;
    const auto [animatedBytes, animatedPicture] = restingAfter(true);
    const auto [restingBytes, restingPicture] = restingAfter(false);
    ASSERT_GT(restingBytes, 0);
    // Each cache may keep a share of the picture's bytes of what it no longer draws.
    const int64_t idleShare = int64_t{4} * 1280 * 720 / engine::Renderer::kIdleCacheShare;
    EXPECT_LE(animatedBytes, restingBytes + 2 * idleShare);
    EXPECT_TRUE(animatedPicture == restingPicture);
    EXPECT_EQ(log.texts(), std::vector<std::string>());
}

}  // namespace
