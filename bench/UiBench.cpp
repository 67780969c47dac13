/*
 * Times the drawing of one fixed, headless page in four situations: a forced redraw, a frame after
 * one colour change, a frame with nothing changed, and a whole step of the App. Each benchmark
 * builds its own GamePage before its timed loop; the constructor starts an App, fills the scene
 * through place and label, and draws once, so start-up and first use stay out of the figures. The
 * widget and renderer pointers kept in a page lead into its App, so they may be used only while
 * that page lives.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/assets/Sprite.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

using engine::Color;
using engine::Vec2;

// A tile sprite like the skins' own: a filled square with rounded, partly transparent corners.
std::shared_ptr<const engine::Sprite> tileSprite(int size, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    const float radius = size * 0.1f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance by which the pixel lies inside a corner's band on this axis, 0 between the
            // bands. With size 108 the radius is 10.8, so x = 0 and x = 107 both give 10.8 and x =
            // 54 gives 0.
            const float dx = std::max({radius - x, x - (size - 1 - radius), 0.0f});
            const float dy = std::max({radius - y, y - (size - 1 - radius), 0.0f});
            const float outside = std::hypot(dx, dy) - radius;
            // Alpha falls from 1 to 0 over one pixel beyond the corner arc, which smooths the
            // edge. For size 108, pixel (3, 3) has dx = dy = 7.8, lies about 0.23 outside and gets
            // alpha 196; pixel (0, 0) lies about 4.5 outside and gets 0. On a straight edge one
            // distance is 0, so the pixel stays opaque.
            const float alpha = std::clamp(1 - outside, 0.0f, 1.0f);
            pixels.insert(pixels.end(), {r, g, b, static_cast<uint8_t>(alpha * 255)});
        }
    }
    auto texture = std::make_shared<engine::Texture>("tile", size, size, std::move(pixels));
    return std::make_shared<engine::Sprite>(
        engine::Sprite{"tile", texture, {0, 0, size, size}, nullptr});
}

// Returns the new child so that the caller can add the visible component to it; the layout alone
// draws nothing.
engine::SceneObject& place(engine::SceneObject& parent, const std::string& name, Vec2 size,
                           Vec2 position) {
    engine::SceneObject& object = parent.createChild(name);
    auto& layout = object.addComponent<engine::RectLayout>();
    layout.setSizeDelta(size);
    layout.setAnchoredPosition(position);
    return object;
}

// The text sits on a child object of its own, so a tile or button can carry an image and a label
// with separate layouts.
engine::Text& label(engine::SceneObject& parent, const std::string& text, int size, Vec2 box,
                    Vec2 at) {
    auto& shown = place(parent, "Text", box, at).addComponent<engine::Text>();
    shown.setText(text);
    shown.setFontSize(size);
    shown.setAlignment(engine::TextAlign::MiddleCenter);
    shown.setColor({0.3f, 0.27f, 0.25f, 1});
    return shown;
}

// The game page in miniature: a board of sixteen tiles with their numbers, the score, three
// tasks with icons, two buttons with labels and a title: 47 widgets.
struct GamePage {
    GamePage() {
        engine::Log::setConsoleEnabled(false);
        folder = std::filesystem::temp_directory_path() / "vornex-ui-bench";
        std::filesystem::create_directories(folder);
        engine::AppOptions options;
        options.headless = true;
        options.dataDir = folder;
        app = std::make_unique<engine::App>(options);
        engine::SceneObject& root = app->runtime().scene().createObject("Page_Game(Show)");
        root.addComponent<engine::Canvas>();
        root.createChild("Camera").addComponent<engine::Camera>().setBackgroundColor(
            {0.98f, 0.97f, 0.93f, 1});
        place(root, "Board", {500, 500}, {-200, -40})
            .addComponent<engine::Image>()
            .setColor({0.73f, 0.68f, 0.63f, 1});
        // One sprite serves all sixteen tiles and the three task icons, so the page needs a single
        // tile texture.
        const auto sprite = tileSprite(108, 237, 224, 200);
        for (int i = 0; i < 16; ++i) {
            // Column is i % 4 and row is i / 4, with y falling from row to row. Tile 5 lands at
            // (-260, 20). The pitch of 120 leaves 12 between tiles of 108, and the grid's middle
            // is (-200, -40), the position given to the board.
            engine::SceneObject& tile = place(root, "Img_icon" + std::to_string(i), {108, 108},
                                              {-380 + (i % 4) * 120.0f, 140 - (i / 4) * 120.0f});
            auto& image = tile.addComponent<engine::Image>();
            image.setSprite(sprite);
            tiles.push_back(&image);
            // Powers of two from 2 to 2048, then from the start again: i = 10 gives 2 << 10 = 2048
            // and i = 11 gives 2. The labels therefore range from one digit to four.
            label(tile, std::to_string(2 << (i % 11)), 40, {108, 108}, {0, 0});
        }
        for (int i = 0; i < 3; ++i) {
            place(root, "Img_taskIcon" + std::to_string(i), {50, 50}, {120, 150 - i * 70.0f})
                .addComponent<engine::Image>()
                .setSprite(sprite);
            label(root, "任务：合成 512 两次", 28, {400, 60}, {370, 150 - i * 70.0f});
        }
        score = &label(root, "分数 0", 44, {480, 70}, {330, -90});
        label(root, "数字方块", 56, {800, 90}, {0, 300});
        for (int i = 0; i < 2; ++i) {
            engine::SceneObject& button =
                place(root, "btn_task" + std::to_string(i), {220, 80}, {215 + i * 240.0f, -220});
            button.addComponent<engine::Image>().setColor({0.56f, 0.48f, 0.40f, 1});
            button.addComponent<engine::Button>();
            label(button, i == 0 ? "退出" : "设置", 36, {220, 80}, {0, 0});
        }
        renderer = app->runtime().stage<engine::Renderer>();
        renderer->drawNow();  // fills the glyph and texture caches
    }
    ~GamePage() {
        // The App goes first because the folder is its data folder; removing the folder while the
        // App still runs would take it away from under it.
        app.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::App> app;
    engine::Renderer* renderer = nullptr;
    std::vector<engine::Image*> tiles;
    engine::Text* score = nullptr;
};

// Every frame draws the whole page.
void BM_FullFrame(benchmark::State& state) {
    GamePage page;
    for (auto _ : state) {
        // drawNow draws even though nothing changed since the last pass; draw would skip such a
        // frame, as BM_UnchangedFrame checks.
        page.renderer->drawNow();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMicrosecond);

// A frame in which one tile changed colour: it is drawn in full.
void BM_FrameWithAChange(benchmark::State& state) {
    GamePage page;
    bool flip = false;
    for (auto _ : state) {
        // The two colours alternate, so from the second pass on each one differs from the colour
        // drawn before it. Setting the same colour every time would leave nothing to redraw.
        flip = !flip;
        page.tiles[5]->setColor(flip ? Color{1, 1, 1, 1} : Color{1, 0.9f, 0.9f, 1});
        page.renderer->draw(page.app->runtime());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithAChange)->Unit(benchmark::kMicrosecond);

// A frame in which nothing changed: the page is looked over and not drawn again.
void BM_UnchangedFrame(benchmark::State& state) {
    GamePage page;
    // Settles the page before the count is read, so that a redraw still due after construction is
    // not taken for a failure.
    page.renderer->draw(page.app->runtime());
    const uint64_t drawn = page.renderer->framesDrawn();
    for (auto _ : state) {
        page.renderer->draw(page.app->runtime());
    }
    // Checked once after the loop: a single redraw in any pass raises the count and marks the
    // benchmark as failed, since its time would then include drawing.
    if (page.renderer->framesDrawn() != drawn) {
        state.SkipWithError("an unchanged frame was drawn again");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// A whole idle frame of the App: input, components, tweens and the skipped drawing.
void BM_IdleAppFrame(benchmark::State& state) {
    GamePage page;
    for (auto _ : state) {
        // Goes through the App rather than the renderer, so the figure also holds the work of the
        // other stages for one step of a sixtieth of a second.
        page.app->step(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleAppFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
