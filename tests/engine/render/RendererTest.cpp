#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/app/Window.h"
#include "engine/assets/MaterialAsset.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/TweenStage.h"
#include "engine/ui/Camera.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestScene.h"

namespace {

using engine::Color;
using engine::Vec2;
using ui_test::UiTestScene;

// Channels of a read pixel as 0 to 255, for readable comparisons.
struct Rgb {
    int r, g, b;
    // Exact equality suits pixels that one opaque colour fills; blended pixels go through near
    // instead.
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
// Drops the alpha and rounds to the nearest byte instead of cutting off, so 0.5 becomes 127.5 and
// then 128. The expected values in the tests are written with that rounding in mind.
Rgb rgb(Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}
// The test library finds this through the namespace of Rgb and uses it to print both sides of a
// failed comparison. It has to stay in the same namespace as the type for that lookup to work.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
// Compares channel by channel, so a miss in a single channel fails even when the others match. The
// default of 2 leaves room for the rounding of a blend: white at half alpha over a blue of 0.5 is
// 0.75, or 191.25, which a byte cannot hold.
bool near(const Rgb& a, const Rgb& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

/// The folder for the fixture pages' pictures, made here: a screenshot never makes folders.
std::filesystem::path screensDir() {
    const std::filesystem::path folder = std::filesystem::path(VORNEX_BUILD_DIR) / "test-screens";
    std::filesystem::create_directories(folder);
    return folder;
}

// ---- images -----------------------------------------------------------------------------------

TEST(RendererTest, DrawsImagesTintedFadedAndFilledWhereTheirRectanglesAre) {
    // The camera's colour is what every uncovered pixel shows, so a blue that no box uses tells
    // "nothing drawn here" apart from a box drawn in black.
    UiTestScene ui;
    // Background of the camera, then a red sprite tinted half green... laid out left to right.
    ui.canvasObject.createChild("Camera").addComponent<engine::Camera>().setBackgroundColor(
        {0, 0, 0.5f, 1});
    auto white = UiTestScene::solidSprite(8, 8, 255, 255, 255);
    engine::Image& tinted =
        ui.box(ui.canvasObject, "Tinted", {100, 100}, {-400, 0}, {1, 0.5f, 0, 1});
    tinted.setSprite(white);
    // No sprite is set here, so this box also covers the plain-colour path. Over the background
    // its blue is 0.5 x 1 + 0.5 x 0.5 = 0.75, which gives the 191 in the table, while red and
    // green are 0.5, or 128.
    ui.box(ui.canvasObject, "Faded", {100, 100}, {-200, 0}, {1, 1, 1, 0.5f});
    engine::Image& filled = ui.box(ui.canvasObject, "Filled", {100, 100}, {0, 0}, {0, 1, 0, 1});
    filled.setSprite(white);
    filled.setFillMethod(engine::Image::FillMethod::Horizontal);
    // The box spans pixels 590 to 690, so half a horizontal fill ends at 640. The samples at 620
    // and 680 lie on either side of that edge, well clear of it.
    filled.setFillAmount(0.5f);
    engine::Image& hidden = ui.box(ui.canvasObject, "Hidden", {100, 100}, {200, 0}, {1, 0, 0, 1});
    hidden.sceneObject().setActive(false);
    ui.test.frames(1);

    struct Case {
        const char* what;
        int x, y;
        Rgb expected;
    };
    // Each x is 640 plus the box's offset, or a point inside one half of the filled box. All
    // samples on boxes use y 360, the middle row, because the boxes are centred vertically.
    const Case cases[] = {
        {"background outside every image", 20, 20, {0, 0, 128}},
        {"white sprite tinted by the colour", 240, 360, {255, 128, 0}},
        {"white at half alpha over the background", 440, 360, {128, 128, 191}},
        {"left half of a half-filled image", 620, 360, {0, 255, 0}},
        {"right half of a half-filled image", 680, 360, {0, 0, 128}},
        {"an inactive image draws nothing", 840, 360, {0, 0, 128}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(rgb(ui.renderer().pixelAt(c.x, c.y)), c.expected))
            << c.what << ": " << rgb(ui.renderer().pixelAt(c.x, c.y)) << " instead of "
            << c.expected;
    }
}

TEST(RendererTest, SplitAlphaMaterialTakesTheAlphaFromItsSecondTexture) {
    UiTestScene ui;
    // Alpha texture: red channel 0 on the left half, 255 on the right half.
    std::vector<uint8_t> alphaPixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t a = x < 2 ? 0 : 255;
            // The texture's own alpha is 255 everywhere. If the renderer took that channel instead
            // of a colour channel, the left half would come out white and the first check below
            // would fail.
            alphaPixels.insert(alphaPixels.end(), {a, a, a, 255});
        }
    }
    auto alpha = std::make_shared<engine::Texture>("alpha", 4, 4, std::move(alphaPixels));
    auto material = std::make_shared<engine::MaterialAsset>("Sprite/etc1alpha", "split-alpha");
    material->setTexture("_AlphaTex", alpha);
    engine::Image& image = ui.box(ui.canvasObject, "Split", {200, 200}, {0, 0}, {1, 1, 1, 1});
    image.setSprite(UiTestScene::solidSprite(4, 4, 255, 255, 255));
    image.setMaterial(material);
    ui.test.frames(1);
    // The box spans 540 to 740, so 590 and 690 sit in the middle of the transparent and the opaque
    // half. Samples near 640 could catch texture filtering between the two.
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640 - 50, 360)), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640 + 50, 360)), (Rgb{255, 255, 255}));
}

TEST(RendererTest, HigherSortingOrderDrawsOverLaterCanvases) {
    UiTestScene ui;
    ui.box(ui.canvasObject, "Below", {200, 200}, {0, 0}, {1, 0, 0, 1});
    engine::SceneObject& later = ui.test.scene().createObject("Later");
    // The second canvas is created later, so creation order alone would put its green box on top.
    // The order of -1 has to win over that for red to show.
    later.addComponent<engine::Canvas>().setSortingOrder(-1);
    ui.box(later, "Under", {200, 200}, {0, 0}, {0, 1, 0, 1});
    ui.test.frames(1);
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360)), (Rgb{255, 0, 0}));

    // With -2 the first canvas falls below the other one's -1, and the same pixel turns green.
    // This also requires that a changed order alone makes the next frame draw again.
    ui.canvas.setSortingOrder(-2);
    ui.test.frames(1);
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360)), (Rgb{0, 255, 0}));
}

TEST(RendererTest, MaskClipsItsChildren) {
    UiTestScene ui;
    engine::SceneObject& view = ui.place(ui.canvasObject, "View", {100, 100});
    view.addComponent<engine::RectMask>();
    // The mask spans pixels 590 to 690 and the child 440 to 840. Pixel 720 is inside the child but
    // outside the mask, so it goes from white to black only because of the clipping.
    ui.box(view, "Wide", {400, 50}, {0, 0}, {1, 1, 1, 1});
    ui.test.frames(1);
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360)), (Rgb{255, 255, 255}));
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640 + 80, 360)), (Rgb{0, 0, 0}));
}

TEST(RendererTest, ScaledAndRotatedObjectsCoverTheirTransformedArea) {
    UiTestScene ui;
    engine::Image& image = ui.box(ui.canvasObject, "Tile", {100, 20}, {0, 0}, {1, 1, 1, 1});
    ui.test.frames(1);
    // Unturned, the tile covers 350 to 370 down, so row 390 is dark. A quarter turn swaps its
    // sides: it then covers 310 to 410 down but only 630 to 650 across, which lights row 390 and
    // darkens column 670.
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360 + 30)), (Rgb{0, 0, 0}));

    image.sceneObject().transform().setLocalRotation({0, 0, 90});
    ui.test.frames(1);
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360 + 30)), (Rgb{255, 255, 255}));
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640 + 30, 360)), (Rgb{0, 0, 0}));

    // The turn is undone first, since a turned tile at double size would be 40 pixels wide and 200
    // high and would miss the sample. Upright it spans 540 to 740, so column 730 is lit, where the
    // unscaled tile ended at 690.
    image.sceneObject().transform().setLocalRotation({0, 0, 0});
    image.sceneObject().transform().setLocalScale({2, 2, 1});
    ui.test.frames(1);
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640 + 90, 360)), (Rgb{255, 255, 255}));
}

// ---- hidden pixels ------------------------------------------------------------------------------

// Every pixel of the last frame, packed as 0xAARRGGBB.
std::vector<uint32_t> picture(engine::Renderer& renderer) {
    std::vector<uint32_t> pixels;
    pixels.reserve(1280 * 720);
    // Rows go from top to bottom and each row from left to right, so pixel (x, y) lands at y *
    // 1280 + x. The comparison that turns an index back into coordinates depends on this order and
    // on the fixed 1280 by 720 size.
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const Color c = renderer.pixelAt(x, y);
            // The result is unsigned before it is shifted, because a full alpha of 255 moved up by
            // 24 bits does not fit in a signed 32-bit integer.
            const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
            pixels.push_back(byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b));
        }
    }
    return pixels;
}

// Lays cells out two to a row from the top left, with integer division picking the row. Cell 0 is
// at (-390, 90), cell 1 at (-210, 90), cell 2 at (-390, -90) and cell 3 at (-210, -90). With a
// step of 180 and cells of 160, a strip of board 20 wide shows between them.
Vec2 cellAt(int i) {
    return {-390.0f + (i % 2) * 180, 90.0f - (i / 2) * 180};
}

// Nine by nine pixels all of different colours: a scaled copy cut in the wrong place shows.
std::shared_ptr<const engine::Sprite> patternSprite(uint8_t alpha) {
    // The largest channel value is 8 x 28 = 224, which still fits a byte, so no colour wraps round
    // and repeats. Neighbouring texels differ by 28, a step large enough to see. The alpha is the
    // same for all texels and decides whether the sprite can hide what lies below it.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            pixels.insert(pixels.end(),
                          {static_cast<uint8_t>(x * 28), static_cast<uint8_t>(y * 28), 90, alpha});
        }
    }
    auto texture = std::make_shared<engine::Texture>("pattern", 9, 9, std::move(pixels));
    return std::make_shared<engine::Sprite>(
        engine::Sprite{"pattern", texture, {0, 0, 9, 9}, nullptr});
}

// A page built of layers that hide one another: a full-screen panel over the cleared frame,
// a board with opaque and translucent cells, images and texts partly and wholly under opaque
// boxes, a box off the pixel grid, a turned one, a masked list and an opaque image on top.
void buildLayeredPage(UiTestScene& ui) {
    // Siblings are drawn in the order they are created, so the order of these calls is the
    // layering of the page. The tests look the objects up by the names given here and use the
    // result without a null check, so a rename must be carried over to their steps.
    ui.canvasObject.createChild("Camera").addComponent<engine::Camera>().setBackgroundColor(
        {0.2f, 0, 0, 1});
    ui.box(ui.canvasObject, "Panel", {1200, 680}, {0, 0}, {0.06f, 0.1f, 0.17f, 1});
    ui.box(ui.canvasObject, "Board", {400, 400}, {-300, 0}, {0.1f, 0.16f, 0.25f, 1});
    auto rounded = UiTestScene::solidSprite(8, 8, 250, 240, 200);
    for (int i = 0; i < 4; ++i) {
        // The last cell is half transparent while the others are opaque, so the board has to be
        // kept under one cell and may be left out under three.
        ui.box(ui.canvasObject, "Cell" + std::to_string(i), {160, 160}, cellAt(i),
               {0.14f, 0.21f, 0.31f, i == 3 ? 0.5f : 1});
    }
    // Under the corner of a scaled tile, so that a change to it cuts through the tile.
    ui.box(ui.canvasObject, "Marker", {40, 40}, {-322, 22}, {1, 0.42f, 0.42f, 1});
    for (int i = 0; i < 4; ++i) {
        engine::Image& tile = ui.box(ui.canvasObject, "Tile" + std::to_string(i), {120, 120},
                                     cellAt(i), {1, 1, 1, 1});
        // Only tile 1 is fully opaque; the rest need the cell under them. At a scale of 1.13 a
        // tile is 135.6 pixels wide on a 1280 by 720 picture, so its edges fall between pixels and
        // the edge pixels need care when deciding what is hidden.
        tile.setSprite(patternSprite(i == 1 ? 255 : 200));
        tile.sceneObject().transform().setLocalScale({1.13f, 1.13f, 1});
    }
    auto& label =
        ui.place(ui.canvasObject, "Label", {300, 80}, {250, 200}).addComponent<engine::Text>();
    label.setText("分数 2048");
    label.setFontSize(48);
    label.setColor({1, 0.82f, 0.4f, 1});
    // Opaque and spanning 255 to 405 across, this covers the right part of the label, which runs
    // from 100 to 400. The label is therefore partly hidden and still has to be drawn.
    ui.box(ui.canvasObject, "HalfOverLabel", {150, 100}, {330, 200}, {0.2f, 0.28f, 0.42f, 1});
    auto& buried =
        ui.place(ui.canvasObject, "Buried", {200, 60}, {250, 60}).addComponent<engine::Text>();
    buried.setText("看不见");
    buried.setFontSize(40);
    // The box spans 200.25 to 300.75 in canvas units, within the 150 to 350 of the text under it,
    // and none of its edges falls on a whole pixel at scale 1. Treating a partly covered edge
    // pixel as hidden would change the picture there.
    ui.box(ui.canvasObject, "OffGrid", {100.5f, 60.25f}, {250.5f, 60.5f}, {0.18f, 0.77f, 0.71f, 1});
    // Turned by 30 degrees, the box does not fill its bounding rectangle. Whatever shows in the
    // corners of that rectangle still has to be drawn.
    ui.box(ui.canvasObject, "Turned", {120, 40}, {450, 60}, {1, 0.42f, 0.42f, 1})
        .sceneObject()
        .transform()
        .setLocalRotation({0, 0, 30});
    engine::SceneObject& view = ui.place(ui.canvasObject, "View", {300, 150}, {300, -150});
    view.addComponent<engine::RectMask>();
    // Row centres are at 60, -10 and -80 inside a view that reaches from 75 to -75, so the mask
    // cuts the first row at the top and the last at the bottom. It also cuts the sides, since rows
    // are 360 wide and the view 300. The middle row is translucent, so what is under it shows
    // through.
    for (int i = 0; i < 3; ++i) {
        ui.box(view, "Row" + std::to_string(i), {360, 70}, {0, 60.0f - i * 70},
               i % 2 == 0 ? Color{0.2f, 0.28f, 0.42f, 1} : Color{0.91f, 0.93f, 0.96f, 0.7f});
    }
    // Wholly under an opaque image, and under a translucent one on whole pixels.
    ui.box(ui.canvasObject, "UnderCover", {60, 40}, {-300, -250}, {1, 0, 0, 1});
    ui.box(ui.canvasObject, "UnderGlass", {40, 30}, {100, -250}, {1, 0, 0, 1});
    // The sprite's alpha of 160 lets the red box below it show, so that box must be drawn although
    // the glass covers it completely.
    engine::Image& glass = ui.box(ui.canvasObject, "Glass", {90, 60}, {100, -250}, {1, 1, 1, 1});
    glass.setSprite(patternSprite(160));
    engine::Image& cover = ui.box(ui.canvasObject, "Cover", {220, 120}, {-300, -250}, {1, 1, 1, 1});
    cover.setSprite(rounded);
}

TEST(RendererTest, LeavingHiddenPixelsUndrawnChangesNoPixel) {
    UiTestScene ui;
    buildLayeredPage(ui);
    ui.test.frames(1);
    const std::vector<uint32_t> skipping = picture(ui.renderer());

    // Only this setting changes between the two pictures. The comparison relies on the switch
    // itself causing a new drawing, because nothing on the page has moved.
    ui.renderer().setSkipsHiddenPixels(false);
    ui.test.frames(1);
    const std::vector<uint32_t> everything = picture(ui.renderer());
    ASSERT_EQ(skipping.size(), everything.size());
    size_t differing = 0;
    size_t first = 0;
    // Walking from the end leaves the lowest differing index in first. Index 1285, for example, is
    // reported as pixel 5 in row 1. The decrement inside the condition lets an unsigned index run
    // down to 0 and stop there.
    for (size_t i = skipping.size(); i-- > 0;) {
        if (skipping[i] != everything[i]) {
            ++differing;
            first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first % 1280 << ", " << first / 1280;
    // The page really has layers that hide others: the background shows only at the edges.
    EXPECT_EQ(rgb(ui.renderer().pixelAt(10, 10)), (Rgb{51, 0, 0}));
    // The panel covers 40 to 1240 across and 20 to 700 down. The point (10, 10) lies outside it
    // and shows the camera's colour, while the centre lies inside it and beyond the board's right
    // edge at 540.
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360)), rgb({0.06f, 0.1f, 0.17f, 1}));
}

// The screens the game is drawn on, with the render size the start-up gives each: the
// picture is drawn at the screen's own pixels, scaled from the render size.
struct OutputCase {
    int width, height, renderWidth, renderHeight;
};
// The first output is one to one. The others scale by a fraction that differs between the axes:
// 1920 / 1281 is about 1.4988, while 1080 / 720 is 1.5. That puts edges at whole layout units
// between output pixels, where rounding mistakes would appear.
constexpr OutputCase kOutputs[] = {
    {1280, 720, 1280, 720}, {1920, 1080, 1281, 720}, {3840, 2160, 1281, 720}};

void showOn(UiTestScene& ui, const OutputCase& output) {
    ui.app().runtime().screen().setCurrentResolution(output.width, output.height);
    ui.app().runtime().screen().setResolution(output.renderWidth, output.renderHeight, false);
}

// The first pixel where two output pictures differ, and how many do.
std::string differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    // The sizes must match before the loop, which indexes both pictures with one counter. The text
    // returned here is not empty, so a change of size also counts as a difference for callers that
    // expect one.
    if (a.size() != b.size()) {
        return "the pictures differ in size";
    }
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            ++differing;
            first = i;
        }
    }
    if (differing == 0) {
        // An empty text means equal pictures. Tests compare the result with "" instead of a flag,
        // so that a failure prints how many pixels differ and where the first one is.
        return {};
    }
    return std::to_string(differing) + " pixels, the first at " + std::to_string(first % width) +
           ", " + std::to_string(first / width);
}

TEST(RendererTest, LeavingHiddenPixelsUndrawnChangesNoPixelAtEveryScale) {
    for (const OutputCase& output : kOutputs) {
        UiTestScene ui;
        showOn(ui, output);
        buildLayeredPage(ui);
        ui.test.frames(1);
        // Without this check, a screen size that was not taken over would let the scaled cases
        // pass while they repeat the one to one case.
        ASSERT_EQ(ui.renderer().outputWidth(), output.width);
        ASSERT_EQ(ui.renderer().outputHeight(), output.height);
        // Reads every output pixel, where pixelAt answers for a render pixel. At three times the
        // size, a wrong line one output pixel wide could fall between the points that pixelAt
        // reads.
        const std::vector<uint32_t> skipping = ui.renderer().outputPixels();
        ui.renderer().setSkipsHiddenPixels(false);
        ui.test.frames(1);
        EXPECT_EQ(differences(skipping, ui.renderer().outputPixels(), output.width), "")
            << output.width << "x" << output.height;
    }
}

// Applies a series of changes to one page, and after each compares the frame the renderer produced
// for the change with a complete drawing of the same state. The changes add up, so later steps
// start from the page that earlier ones left behind.
void drawAgainInPlacesAndCompare(const OutputCase& output) {
    UiTestScene ui;
    showOn(ui, output);
    buildLayeredPage(ui);
    ui.test.frames(1);
    engine::SceneObject& page = ui.canvasObject;
    const auto image = [&](const char* path) {
        return page.find(path)->getComponent<engine::Image>();
    };
    const auto layout = [&](const char* path) {
        return page.find(path)->getComponent<engine::RectLayout>();
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Order matters here: a box can only come back after the step that hid it. The paths must
    // exist in the page built above, and a child inside the masked view is reached with a slash.
    const Step steps[] = {
        {"an opaque cell moves off the board",
         [&] {
             // The cell leaves a hole that the board must fill, and its new place reaches 80 units
             // round (-600, 300), to -680 and 380. That is past the canvas edges near -640 and
             // 360, so part of the changed area lies outside the picture.
             layout("Cell0")->setAnchoredPosition({-600, 300});
         }},
        {"a translucent cell changes colour",
         [&] {
             image("Cell3")->setColor({0.9f, 0.2f, 0.2f, 0.4f});
         }},
        {"a box under a scaled tile's corner changes colour",
         [&] {
             image("Marker")->setColor({0.2f, 0.9f, 0.2f, 1});
         }},
        {"a tile pops",
         [&] {
             // At 1.3 the tile grows from 135.6 to 156 units. It is translucent, so the cell under
             // it has to be drawn again before the tile is blended, or the old tile would show
             // through the new one.
             page.find("Tile2")->transform().setLocalScale({1.3f, 1.3f, 1});
         }},
        {"the text changes length",
         [&] { page.find("Label")->getComponent<engine::Text>()->setText("分数 131072"); }},
        {"a box leaves the list of commands",
         [&] { page.find("HalfOverLabel")->setActive(false); }},
        {"and comes back", [&] { page.find("HalfOverLabel")->setActive(true); }},
        {"the turned box turns further",
         [&] {
             page.find("Turned")->transform().setLocalRotation({0, 0, 75});
         }},
        {"the masked list scrolls",
         [&] {
             // Moving from -10 to 25, the row now overlaps the first row and uncovers a strip
             // above the third. Both changes stay inside the mask, which must still clip the
             // redraw.
             layout("View/Row1")->setAnchoredPosition({0, 25});
         }},
        {"the opaque image on top moves",
         [&] {
             // The image used to hide a red box completely. In its new place it spans -210 to -90
             // vertically, so the red box at -250 appears although it did not change itself, and
             // the image now overlaps the board.
             layout("Cover")->setAnchoredPosition({-280, -150});
         }},
        {"the background changes",
         [&] {
             page.find("Camera")->getComponent<engine::Camera>()->setBackgroundColor(
                 {0, 0.3f, 0, 1});
         }},
    };
    for (const Step& step : steps) {
        step.change();
        // Counted before the frame so that the check below proves exactly one drawing happened. A
        // change that was missed would otherwise leave the old picture in place and show up only
        // as differing pixels.
        const uint64_t drawn = ui.renderer().framesDrawn();
        ui.test.frames(1);
        ASSERT_EQ(ui.renderer().framesDrawn(), drawn + 1) << step.what;
        const std::vector<uint32_t> drawnAgain = ui.renderer().outputPixels();
        // With skipping off, the same state is drawn for reference. Skipping is then turned on
        // again and one more frame is run, so the next change starts from a picture made in the
        // normal mode and its count is not disturbed by the switch.
        ui.renderer().setSkipsHiddenPixels(false);
        ui.test.frames(1);
        const std::vector<uint32_t> whole = ui.renderer().outputPixels();
        ui.renderer().setSkipsHiddenPixels(true);
        ui.test.frames(1);
        EXPECT_EQ(differences(drawnAgain, whole, output.width), "") << step.what;
    }
}

// At every scale: a partial redraw gives exactly the pixels of a whole one.
TEST(RendererTest, AFrameDrawnAgainOnlyWhereItChangedMatchesAWholeDrawing) {
    for (const OutputCase& output : kOutputs) {
        SCOPED_TRACE(std::to_string(output.width) + "x" + std::to_string(output.height));
        // A fatal assertion in the helper leaves only the helper, so the remaining outputs still
        // run. The trace above adds the output size to every failure message from inside it.
        drawAgainInPlacesAndCompare(output);
    }
}

// ---- idle frames --------------------------------------------------------------------------------

TEST(RendererTest, UnchangedFramesAreNotDrawnAgain) {
    UiTestScene ui;
    engine::Image& image = ui.box(ui.canvasObject, "Box", {100, 100}, {0, 0}, {1, 1, 1, 1});
    ui.test.frames(1);
    const uint64_t drawn = ui.renderer().framesDrawn();
    ui.test.frames(30);
    EXPECT_EQ(ui.renderer().framesDrawn(), drawn);

    image.setColor({1, 0, 0, 1});
    ui.test.frames(1);
    EXPECT_EQ(ui.renderer().framesDrawn(), drawn + 1);
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360)), (Rgb{255, 0, 0}));

    // A tween changes the picture on every frame it runs, and then the picture rests.
    ui.test.app().runtime().stage<engine::TweenStage>()->scaleTo(image.sceneObject(), {2, 2, 1},
                                                                 0.1f);
    ui.test.frames(12);
    const uint64_t afterTween = ui.renderer().framesDrawn();
    EXPECT_GE(afterTween, drawn + 6);
    ui.test.frames(10);
    EXPECT_EQ(ui.renderer().framesDrawn(), afterTween);
}

// A page that is not changed is not even collected again; every kind of change to what it shows
// is drawn on the next frame, as a whole redraw draws it.
TEST(RendererTest, EveryKindOfChangeIsDrawnAndAnUnchangedPageIsNotCollected) {
    UiTestScene ui;
    buildLayeredPage(ui);
    engine::SceneObject& page = ui.canvasObject;
    engine::SceneObject& overlay = ui.test.scene().createObject("Overlay");
    overlay.addComponent<engine::Canvas>().setSortingOrder(1);
    ui.box(overlay, "Badge", {80, 80}, {-560, 280}, {0.9f, 0.9f, 0.2f, 1});
    ui.test.frames(2);
    const auto object = [&](const char* path) { return page.find(path); };
    const auto image = [&](const char* path) {
        return object(path)->getComponent<engine::Image>();
    };
    const auto layout = [&](const char* path) {
        return object(path)->getComponent<engine::RectLayout>();
    };
    const auto label = [&] { return object("Label")->getComponent<engine::Text>(); };

    // Setting what is there already changes nothing.
    const uint64_t collected = ui.renderer().framesCollected();
    ui.test.frames(30);
    label()->setText("分数 2048");
    image("Cell0")->setColor({0.14f, 0.21f, 0.31f, 1});
    object("Tile0")->transform().setLocalScale({1.13f, 1.13f, 1});
    layout("Board")->setAnchoredPosition({-300, 0});
    object("Board")->setActive(true);
    ui.test.frames(30);
    EXPECT_EQ(ui.renderer().framesCollected(), collected);

    struct Step {
        const char* what;
        std::function<void()> change;
        // Frames the change takes to settle (a tween's).
        int frames = 1;
    };
    const Step steps[] = {
        {"a transform moves",
         [&] {
             object("Tile0")->transform().setLocalPosition({-300, 90, 0});
         }},
        {"a transform turns",
         [&] {
             object("Turned")->transform().setLocalRotation({0, 0, 60});
         }},
        {"a transform scales",
         [&] {
             object("Tile2")->transform().setLocalScale({0.5f, 0.5f, 1});
         }},
        {"a tween scales",
         [&] {
             ui.test.app().runtime().stage<engine::TweenStage>()->scaleTo(*object("Tile3"),
                                                                          {1.4f, 1.4f, 1}, 0.05f);
         },
         6},
        {"the camera's background",
         [&] {
             object("Camera")->getComponent<engine::Camera>()->setBackgroundColor({0, 0, 0.4f, 1});
         }},
        {"an object is deactivated", [&] { object("Cover")->setActive(false); }},
        {"and activated again", [&] { object("Cover")->setActive(true); }},
        {"a parent is deactivated", [&] { object("View")->setActive(false); }},
        {"a graphic is disabled", [&] { image("Cell1")->setEnabled(false); }},
        {"and enabled again", [&] { image("Cell1")->setEnabled(true); }},
        {"a graphic is added",
         [&] {
             object("Camera")->addComponent<engine::Image>().setColor({0, 1, 0, 1});
         }},
        {"a graphic is removed", [&] { object("Marker")->removeComponent(*image("Marker")); }},
        {"an object is added",
         [&] {
             ui.box(page, "New", {50, 50}, {0, 300}, {0, 0, 1, 1});
         }},
        {"an object is destroyed", [&] { object("Glass")->destroy(); }},
        {"an object is destroyed at once", [&] { object("Cell2")->destroyImmediate(); }},
        {"an object moves under another parent",
         [&] { object("OffGrid")->setParent(object("Board")); }},
        {"a kept aspect", [&] { image("Cover")->setPreserveAspect(true); }},
        {"an object is drawn first", [&] { object("Cover")->setSiblingIndex(0); }},
        {"a colour",
         [&] {
             image("Board")->setColor({0.5f, 0.16f, 0.25f, 1});
         }},
        {"a tint",
         [&] {
             image("Cell3")->setTint({1, 0, 0, 1});
         }},
        {"a sprite", [&] { image("Tile1")->setSprite(UiTestScene::solidSprite(4, 4, 0, 200, 0)); }},
        {"a fill",
         [&] {
             image("Tile0")->setFillMethod(engine::Image::FillMethod::Horizontal);
             image("Tile0")->setFillAmount(0.5f);
         }},
        {"a fill's amount", [&] { image("Tile0")->setFillAmount(0.25f); }},
        {"the side a fill starts from", [&] { image("Tile0")->setFillFromEnd(true); }},
        {"a text", [&] { label()->setText("分数 4096"); }},
        {"a caret", [&] { label()->setCaret(3); }},
        {"a font size", [&] { label()->setFontSize(30); }},
        {"an alignment", [&] { label()->setAlignment(engine::TextAlign::LowerRight); }},
        {"a layout's position",
         [&] {
             layout("Board")->setAnchoredPosition({-250, 0});
         }},
        {"a layout's size",
         [&] {
             layout("Board")->setSizeDelta({300, 300});
         }},
        {"a layout's pivot",
         [&] {
             layout("Panel")->setPivot({0.4f, 0.5f});
         }},
        {"a layout's anchors",
         [&] {
             overlay.find("Badge")->getComponent<engine::RectLayout>()->setAnchorMin({0, 0});
         }},
        {"a canvas's sorting order",
         [&] { overlay.getComponent<engine::Canvas>()->setSortingOrder(-1); }},
        {"a canvas's scale",
         [&] {
             ui.canvas.setReferenceResolution({1600, 900});
         }},
        {"the screen's size", [&] { showOn(ui, kOutputs[1]); }},
    };
    for (const Step& step : steps) {
        const std::vector<uint32_t> before = ui.renderer().outputPixels();
        step.change();
        ui.test.frames(step.frames);
        const std::vector<uint32_t> after = ui.renderer().outputPixels();
        EXPECT_NE(differences(before, after, ui.renderer().outputWidth()), "")
            << step.what << " was not drawn";
        ui.renderer().setSkipsHiddenPixels(false);
        ui.test.frames(1);
        EXPECT_EQ(differences(after, ui.renderer().outputPixels(), ui.renderer().outputWidth()), "")
            << step.what;
        ui.renderer().setSkipsHiddenPixels(true);
        ui.test.frames(1);
        // Once drawn, the page rests again.
        const uint64_t settled = ui.renderer().framesCollected();
        ui.test.frames(3);
        EXPECT_EQ(ui.renderer().framesCollected(), settled) << step.what;
    }
}

// ---- texts --------------------------------------------------------------------------------------

int litPixels(engine::Renderer& renderer, int left, int top, int right, int bottom) {
    // The right and bottom limits are excluded, so 440 to 441 is a single column. A pixel counts
    // when its channels add up to more than half of full white, which leaves out the faint edges
    // of smoothed glyphs.
    int lit = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Color c = renderer.pixelAt(x, y);
            lit += c.r + c.g + c.b > 1.5f ? 1 : 0;
        }
    }
    return lit;
}

TEST(RendererTest, ChineseTextDrawsInsideItsRectangleWithAFontThatHasIt) {
    UiTestScene ui;
    auto& text =
        ui.place(ui.canvasObject, "Title", {600, 100}, {0, 200}).addComponent<engine::Text>();
    text.setText("点击设置 分数 2048");
    text.setFontSize(48);
    text.setAlignment(engine::TextAlign::MiddleCenter);
    ui.test.frames(1);

    // The rectangle spans pixels 340..940 across and 110..210 down.
    EXPECT_GT(litPixels(ui.renderer(), 340, 110, 940, 210), 800);
    // An area as large as the title's rectangle, starting 10 pixels below it, must stay empty.
    // This catches text that is drawn at the right size but too low.
    EXPECT_EQ(litPixels(ui.renderer(), 340, 220, 940, 320), 0);
    // No font was chosen, so this is the one the renderer picked for the text by itself. The check
    // after it needs a machine where a font file with that word in its name is installed.
    const std::string font = ui.renderer().fontFile().filename().string();
    EXPECT_FALSE(font.empty());
    EXPECT_NE(font.find("Droid"), std::string::npos) << font;
}

TEST(RendererTest, LongTextsWrapBetweenChineseCharactersAndAtSpaces) {
    struct Case {
        const char* what;
        const char* text;
        bool wrap;
        bool shrink;
        bool secondLine;
        bool pastTheRightEdge;
    };
    // Ten Chinese characters at size 40 take about 400 pixels, twice the width of the rectangle.
    // They need two lines when wrapped and run past the right edge when not.
    const Case cases[] = {
        {"Chinese wraps anywhere", "一二三四五六七八九十", true, false, true, false},
        {"without wrapping it runs on", "一二三四五六七八九十", false, false, false, true},
        {"shrunk to fit it stays on one line inside", "一二三四五六七八九十", true, true, false,
         false},
        {"words wrap at the space", "WWW WWW", true, false, true, false},
        {"a word wider than the line breaks inside", "WWWWWWWWWWWW", true, false, true, false},
        {"a line break always breaks", "一\n二", false, false, true, false},
        {"a short text stays on one line", "一二", true, false, false, false},
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        // 200 wide, top edge at pixel 260, left edge at 540; lines of 40 pixels.
        auto& text = ui.place(ui.canvasObject, "Tips", {200, 200}).addComponent<engine::Text>();
        text.setText(c.text);
        text.setFontSize(40);
        text.setWrap(c.wrap);
        text.setShrinkToFit(c.shrink);
        ui.test.frames(1);
        EXPECT_GT(litPixels(ui.renderer(), 540, 260, 740, 300), 0) << c.what;
        // The sampled band begins 10 pixels below the first line, so low parts of the first line's
        // glyphs are not taken for a second line. The check for overrun likewise starts 5 pixels
        // right of the edge at 740.
        EXPECT_EQ(litPixels(ui.renderer(), 540, 310, 740, 350) > 0, c.secondLine) << c.what;
        EXPECT_EQ(litPixels(ui.renderer(), 745, 260, 1000, 300) > 0, c.pastTheRightEdge) << c.what;
    }
}

TEST(RendererTest, AHugeFontSizeIsStretchedFromABoundedRaster) {
    UiTestScene ui;
    auto& text = ui.place(ui.canvasObject, "Huge", {600, 600}).addComponent<engine::Text>();
    text.setText("8");
    text.setFontSize(3000);
    text.setAlignment(engine::TextAlign::MiddleCenter);
    ui.test.frames(1);
    // Fatal because the next check reads the first command; with an empty list that access would
    // be invalid.
    ASSERT_EQ(ui.renderer().lastFrame().commands.size(), 1u);
    EXPECT_EQ(ui.renderer().lastFrame().commands[0].fontPixels, engine::Text::kMaxFontPixels);
    // The glyph must still fill a good part of its rectangle, 340 to 940 across and 60 to 660
    // down, although its raster is limited in size.
    EXPECT_GT(litPixels(ui.renderer(), 340, 60, 940, 660), 1000);
}

TEST(RendererTest, FontFileCanBeChosenAndAMissingOneIsRefused) {
    UiTestScene ui;
    auto& text = ui.place(ui.canvasObject, "Label", {400, 80}).addComponent<engine::Text>();
    text.setText("Score 12");
    // This has to be an existing file on the machine that runs the test, because a missing path is
    // refused, as the second half shows.
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ui.renderer().setFontFile(dejavu);
    ui.test.frames(1);
    EXPECT_EQ(ui.renderer().fontFile(), dejavu);
    EXPECT_GT(litPixels(ui.renderer(), 440, 320, 840, 400), 50);

    // Created after the first font was set, so it records only what the refused path logs. The
    // refusal must leave the earlier font in use.
    engine::LogCapture log;
    ui.renderer().setFontFile("/no/such/font.ttf");
    EXPECT_TRUE(log.contains("the font file /no/such/font.ttf does not exist"));
    EXPECT_EQ(ui.renderer().fontFile(), dejavu);
}

TEST(RendererTest, FocusedInputFieldShowsItsCaretAfterTheText) {
    UiTestScene ui;
    engine::SceneObject& back = ui.place(ui.canvasObject, "Field", {400, 60});
    auto& field = back.addComponent<engine::InputField>();
    auto& shown = ui.place(back, "Text", {400, 60}).addComponent<engine::Text>();
    shown.setWrap(false);
    shown.setAlignment(engine::TextAlign::MiddleLeft);
    // Links the field to the text that displays its content. Typed characters and the caret appear
    // in that text, which is why the checks look at pixels inside its rectangle.
    field.setTextComponent(&shown);
    ui.test.frames(1);
    field.activate();
    ui.test.frames(1);
    // Empty: the caret stands at the left edge of the text's rectangle (pixel 440).
    EXPECT_GT(litPixels(ui.renderer(), 440, 340, 444, 380), 20);
    ui.input().typeText("12345");
    ui.test.frames(1);
    // The leftmost column held the caret while the field was empty. Now it is dark, so the caret
    // has moved on and was not left behind at the start.
    EXPECT_EQ(litPixels(ui.renderer(), 440, 340, 441, 380), 0);
    EXPECT_GT(litPixels(ui.renderer(), 442, 330, 600, 390), 100);
    // Half a second later the caret blinks off; the text stays.
    const int withCaret = litPixels(ui.renderer(), 440, 330, 640, 390);
    // The wait must end while the caret is off. A whole blink later it would be lit again and the
    // two counts would be equal.
    ui.test.frames(40);
    EXPECT_LT(litPixels(ui.renderer(), 440, 330, 640, 390), withCaret);
}

TEST(RendererTest, LetterboxFitsThePictureIntoAnyWindowKeepingItsShape) {
    struct Case {
        int windowWidth, windowHeight;
        engine::Letterbox expected;
    };
    // The scale is the smaller of the two ratios, and what is left over is split evenly. For 1280
    // x 1024 the scale is 1 and (1024 - 720) / 2 = 152. For 640 x 720 it is 0.5, giving a height
    // of 360 and bars of (720 - 360) / 2 = 180.
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},    {1920, 1080, {0, 0, 1920, 1080}},
        {1280, 1024, {0, 152, 1280, 720}},  // bars above and below
        {2000, 720, {360, 0, 1280, 720}},   // bars left and right
        {640, 720, {0, 180, 640, 360}},
    };
    for (const Case& c : cases) {
        const engine::Letterbox box =
            engine::Letterbox::fit(1280, 720, c.windowWidth, c.windowHeight);
        EXPECT_FLOAT_EQ(box.x, c.expected.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_FLOAT_EQ(box.y, c.expected.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_FLOAT_EQ(box.width, c.expected.width);
        EXPECT_FLOAT_EQ(box.height, c.expected.height);
    }
    // The game's odd-width picture on 16:9 screens: no line of bars thinner than a picture
    // pixel, at any scale.
    for (const int height : {720, 1080, 1440, 2160}) {
        const int width = height * 16 / 9;
        // Strict fitting of 1281 x 720 into 1920 x 1080 would give a height of about 1079.2 and
        // bars of about 0.4 pixels. The fit is expected to fill the window instead, stretching one
        // axis very slightly.
        const engine::Letterbox box = engine::Letterbox::fit(1281, 720, width, height);
        EXPECT_EQ(box.x, 0) << height;
        EXPECT_EQ(box.y, 0) << height;
        EXPECT_EQ(box.width, width) << height;
        EXPECT_EQ(box.height, height) << height;
    }
    // A window point maps back into render pixels.
    const engine::Letterbox bars = engine::Letterbox::fit(1280, 720, 1280, 1024);
    // The point is 360 below the top bar's end at 152. At scale 1, taking the bar away is all that
    // is needed, so it maps to the centre of the picture.
    EXPECT_EQ(bars.toRender({640, 152 + 360}, 1280, 720), (Vec2{640, 360}));
}

// ---- screenshots --------------------------------------------------------------------------------

TEST(RendererTest, ScreenshotIsAPngOfTheScreenSize) {
    UiTestScene ui;
    ui.box(ui.canvasObject, "Box", {100, 100}, {0, 0}, {1, 0, 0, 1});
    ui.test.frames(1);
    const std::filesystem::path file = ui.test.dataDir() / "shot.png";
    // Fatal, because everything after it reads the file that this call writes.
    ASSERT_TRUE(ui.renderer().saveScreenshot(file).ok());

    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 1280);
    EXPECT_EQ(loaded->h, 720);
    // The loaded image may have any pixel layout. RGBA32 fixes the byte order in memory to red,
    // green, blue, alpha on every platform, which lets the bytes be read by index.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Rows are pitch bytes apart, which may be more than the width times four. This points at the
    // centre pixel, inside the box, and stays valid only until the converted surface is freed.
    const auto* pixel = static_cast<const uint8_t*>(rgba->pixels) + 360 * rgba->pitch + 640 * 4;
    EXPECT_EQ((Rgb{pixel[0], pixel[1], pixel[2]}), (Rgb{255, 0, 0}));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);

    // Folders cannot be created under /proc, so the save must fail, and it has to report that
    // through its result.
    EXPECT_FALSE(ui.renderer().saveScreenshot("/proc/no/such/dir/shot.png").ok());
}

// Pages a player would see, kept as pictures to look at: a board with Chinese texts, and a
// list scrolled part way down inside its clipped viewport.
TEST(RendererTest, FixturePagesAreWrittenAsScreenshots) {
    {
        UiTestScene ui;
        ui.canvasObject.createChild("Camera").addComponent<engine::Camera>().setBackgroundColor(
            {0.98f, 0.97f, 0.93f, 1});
        auto title =
            &ui.place(ui.canvasObject, "Title", {800, 90}, {0, 300}).addComponent<engine::Text>();
        title->setText("数字方块 · 最高分 8192");
        title->setFontSize(56);
        title->setColor({0.47f, 0.43f, 0.40f, 1});
        title->setAlignment(engine::TextAlign::MiddleCenter);
        ui.box(ui.canvasObject, "Board", {500, 500}, {-200, -40}, {0.73f, 0.68f, 0.63f, 1});
        // Zero stands for an empty place: it gets a tile in a neutral shade but no label.
        const int values[16] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 0, 4, 0, 2, 0};
        for (int i = 0; i < 16; ++i) {
            // Fills rows of four from the top left, 120 apart, which leaves 12 between tiles of
            // 108. Tile 5, holding 64, is in column 1 and row 1, so it lands at (-260, 20).
            const Vec2 at{-200 - 180 + (i % 4) * 120.0f, -40 + 180 - (i / 4) * 120.0f};
            const float shade = values[i] == 0 ? 0.80f : 0.93f - 0.04f * (i % 6);
            engine::Image& tile =
                ui.box(ui.canvasObject, "Img_icon" + std::to_string(i), {108, 108}, at,
                       {shade, shade * 0.9f, values[i] >= 8 ? 0.45f : shade * 0.8f, 1});
            if (values[i] != 0) {
                auto& label =
                    ui.place(tile.sceneObject(), "Value", {108, 108}).addComponent<engine::Text>();
                label.setText(std::to_string(values[i]));
                // From 1024 on, the numbers have four digits and need the smaller font to fit the
                // tile's width of 108.
                label.setFontSize(values[i] >= 1024 ? 34 : 44);
                label.setAlignment(engine::TextAlign::MiddleCenter);
                label.setColor({0.3f, 0.27f, 0.25f, 1});
            }
        }
        const char* tasks[] = {"任务一：合成 256 两次", "任务二：合成 512",
                               "任务三：得分超过 5000"};
        for (int i = 0; i < 3; ++i) {
            auto& task = ui.place(ui.canvasObject, "Txt_task" + std::to_string(i), {480, 60},
                                  {330, 150 - i * 70.0f})
                             .addComponent<engine::Text>();
            task.setText(tasks[i]);
            task.setFontSize(30);
            task.setColor({0.3f, 0.27f, 0.25f, 1});
            task.setAlignment(engine::TextAlign::MiddleLeft);
        }
        auto& score = ui.place(ui.canvasObject, "Txt_Score", {480, 70}, {330, -90})
                          .addComponent<engine::Text>();
        score.setText("分数 2048");
        score.setFontSize(44);
        score.setColor({0.8f, 0.4f, 0.2f, 1});
        for (int i = 0; i < 2; ++i) {
            engine::Image& button =
                ui.box(ui.canvasObject, i == 0 ? "btn_task0" : "btn_task1", {220, 80},
                       {215 + i * 240.0f, -220}, {0.56f, 0.48f, 0.40f, 1});
            auto& label =
                ui.place(button.sceneObject(), "Text", {220, 80}).addComponent<engine::Text>();
            label.setText(i == 0 ? "退出" : "设置");
            label.setFontSize(36);
            label.setAlignment(engine::TextAlign::MiddleCenter);
        }
        ui.test.frames(1);
        EXPECT_TRUE(ui.renderer().saveScreenshot(screensDir() / "chinese-page.png").ok());
        EXPECT_GT(litPixels(ui.renderer(), 340, 15, 940, 105), 0) << "the title is drawn";
    }
    {
        UiTestScene ui;
        ui.canvasObject.createChild("Camera").addComponent<engine::Camera>().setBackgroundColor(
            {0.15f, 0.16f, 0.2f, 1});
        ui.box(ui.canvasObject, "Frame", {520, 520}, {0, 0}, {0.3f, 0.32f, 0.38f, 1});
        engine::SceneObject& view = ui.place(ui.canvasObject, "Viewport", {500, 500});
        view.addComponent<engine::RectMask>();
        // Twenty rows of 100 with gaps of 10 make 2190. The content hangs from the viewport's top
        // and is moved up by 250, so its top is at pixel -140. Item2 starts at 80 and is cut at
        // the viewport's top, 110; Item6 ends at 620 and is cut at 610. Without the clipping, the
        // sample at row 612 would show Item6 instead of the frame.
        engine::SceneObject& content =
            ui.place(view, "Content", {0, 20 * 110.0f - 10}, {0, 250}, {0, 1}, {1, 1}, {0.5f, 1});
        for (int i = 0; i < 20; ++i) {
            engine::Image& row =
                ui.box(content, "Item" + std::to_string(i), {480, 100}, {0, 0},
                       i % 2 == 0 ? Color{0.85f, 0.55f, 0.3f, 1} : Color{0.3f, 0.55f, 0.85f, 1});
            auto& layout = *row.sceneObject().getComponent<engine::RectLayout>();
            // Anchor and pivot both go to the top middle, so the position below is the distance of
            // the row's top edge from the top of the content: 0, -110, -220 and so on.
            layout.setAnchorMin({0.5f, 1});
            layout.setAnchorMax({0.5f, 1});
            layout.setPivot({0.5f, 1});
            layout.setAnchoredPosition({0, -i * 110.0f});
            auto& label =
                ui.place(row.sceneObject(), "Label", {440, 100}).addComponent<engine::Text>();
            label.setText("皮肤 " + std::to_string(i + 1) + " · 第 " + std::to_string(i + 1) +
                          " 项");
            label.setFontSize(36);
            label.setAlignment(engine::TextAlign::MiddleLeft);
        }
        ui.test.frames(1);
        EXPECT_TRUE(ui.renderer().saveScreenshot(screensDir() / "scroll-list.png").ok());
        // The list is clipped at the viewport's bottom edge (pixel row 610).
        EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 612)), rgb({0.3f, 0.32f, 0.38f, 1}));
    }
}

TEST(RendererTest, AScreenTooLargeToDrawIsRefusedOnceAndASmallerOneDrawsWhole) {
    UiTestScene ui;
    ui.box(ui.canvasObject, "Box", {100, 100}, {0, 0}, {1, 0, 0, 1});
    ui.test.frames(1);
    const uint64_t drawn = ui.renderer().framesDrawn();
    engine::LogCapture log;
    showOn(ui, {8192, 8192, 1280, 1280});
    // Several frames, so that a message repeated on every attempt would be noticed. Exactly one
    // line may be logged and no frame may count as drawn.
    ui.test.frames(3);
    EXPECT_EQ(log.count("cannot draw at 8192 x 8192 pixels"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(ui.renderer().framesDrawn(), drawn);

    showOn(ui, kOutputs[1]);
    ui.test.frames(1);
    // After the refusal, a usable size must be picked up on the very next frame. The checks below
    // read the box and a background point, so both the content and the clearing are covered.
    EXPECT_EQ(ui.renderer().framesDrawn(), drawn + 1);
    EXPECT_EQ(ui.renderer().outputWidth(), 1920);
    EXPECT_EQ(rgb(ui.renderer().pixelAt(640, 360)), (Rgb{255, 0, 0}));
    EXPECT_EQ(rgb(ui.renderer().pixelAt(100, 100)), (Rgb{0, 0, 0}));
}

TEST(RendererTest, ALostTargetOrDeviceIsDrawnAgainOnceWhole) {
    for (const Uint32 lost : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        UiTestScene ui;
        showOn(ui, kOutputs[1]);
        ui.box(ui.canvasObject, "Box", {100, 100}, {0, 0}, {1, 0, 0, 1});
        auto& label =
            ui.place(ui.canvasObject, "Label", {400, 80}, {0, 200}).addComponent<engine::Text>();
        // Text goes through a rasterised glyph image, so the page holds more than plain filled
        // boxes when the graphics state is lost.
        label.setText("Score 12");
        ui.test.frames(2);
        const std::vector<uint32_t> before = ui.renderer().outputPixels();
        const uint64_t drawn = ui.renderer().framesDrawn();
        SDL_Event event{};
        event.type = lost;
        // SDL sends these events when the contents of render targets, or all textures as well, are
        // gone. The page itself has not changed, so the event alone must cause the drawing.
        ui.renderer().onSdlEvent(event);
        // Two frames but one expected drawing: the first restores the picture and the second must
        // rest again.
        ui.test.frames(2);
        EXPECT_EQ(ui.renderer().framesDrawn(), drawn + 1) << lost;
        EXPECT_EQ(differences(before, ui.renderer().outputPixels(), 1920), "") << lost;
    }
}

TEST(RendererTest, BiggerRenderSizeScalesTheCanvasFromItsReference) {
    UiTestScene ui;
    ui.app().runtime().screen().setResolution(1920, 1080, false);
    ui.box(ui.canvasObject, "Box", {100, 100}, {100, 0}, {1, 1, 1, 1});
    ui.test.frames(1);
    // Scale 1.5: the box spans 1.5 x (150 ± 50) right of the centre, 885..1035.
    EXPECT_EQ(rgb(ui.renderer().pixelAt(960 + 80, 540)), (Rgb{255, 255, 255}));
    EXPECT_EQ(rgb(ui.renderer().pixelAt(960 + 60, 540)), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(ui.renderer().pixelAt(960 + 220, 540)), (Rgb{255, 255, 255}));
}

// Rectangles that meet in the layout meet on screen at any scale and sub-pixel position: a
// frame drawn as four bars keeps closed corners (each edge is rounded once, not an origin and
// a width on their own).
TEST(RendererTest, RectanglesThatShareAnEdgeEndOnTheSamePixel) {
    const Rgb lit{255, 255, 255};
    // The last lit pixel from (x, y) on, stepping by (dx, dy).
    const auto lastLit = [&](engine::Renderer& renderer, int x, int y, int dx, int dy) {
        while (rgb(renderer.pixelAt(x + dx, y + dy)) == lit) {
            x += dx;
            y += dy;
        }
        return dx != 0 ? x : y;
    };
    const float offsets[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    for (const float offset : offsets) {
        SCOPED_TRACE(offset);
        UiTestScene ui;
        // A wide phone's screen drawn 720 pixels high: the canvas scale is not a whole number.
        ui.app().runtime().screen().setResolution(1561, 720, false);
        // The top right corner of a frame: a wide bar, and below it a narrow one flush on
        // the right whose top meets the wide bar's bottom.
        ui.box(ui.canvasObject, "Top", {204, 6}, {offset, 49 + offset}, {1, 1, 1, 1});
        ui.box(ui.canvasObject, "Side", {6, 92}, {offset + 99, offset}, {1, 1, 1, 1});
        ui.test.frames(1);
        const float scale = ui.canvas.scaleFactor();
        const auto at = [&](float unitsX, float unitsY) {
            return std::pair<int, int>{static_cast<int>(1561 / 2.0f + scale * unitsX),
                                       static_cast<int>(360 - scale * unitsY)};
        };
        const auto [topX, topY] = at(offset, 49 + offset);
        const auto [sideX, sideY] = at(offset + 99, offset);
        ASSERT_EQ(rgb(ui.renderer().pixelAt(topX, topY)), lit);
        ASSERT_EQ(rgb(ui.renderer().pixelAt(sideX, sideY)), lit);
        EXPECT_EQ(lastLit(ui.renderer(), topX, topY, 1, 0),
                  lastLit(ui.renderer(), sideX, sideY, 1, 0))
            << "the right edges part";
        // Up the side's column the bars are one run of lit pixels, to the top bar's top.
        EXPECT_EQ(lastLit(ui.renderer(), sideX, sideY, 0, -1),
                  lastLit(ui.renderer(), sideX, topY, 0, -1))
            << "a gap between the bars";
    }
}

}  // namespace

namespace {

// A window on SDL's dummy video driver: the windowed path draws the render size's layout at
// the window's own pixels, letterboxed.
TEST(RendererTest, WindowedRunsDrawAtTheWindowsOwnPixels) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::AppOptions options;
    options.headless = false;
    options.width = 1600;
    options.height = 1000;
    testing_support::TempFolder folder;
    options.dataDir = folder.path();
    engine::App app(options);
    if (app.window() == nullptr) {
        GTEST_SKIP() << "no window on this machine";
    }
    app.runtime().screen().setResolution(1280, 720, false);
    engine::SceneObject& canvas = app.runtime().scene().createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& image = canvas.createChild("Box").addComponent<engine::Image>();
    image.sceneObject().addComponent<engine::RectLayout>().setSizeDelta({100, 100});
    image.setColor({0, 1, 0, 1});
    app.step(1.0 / 60.0);
    engine::Renderer& renderer = *app.runtime().stage<engine::Renderer>();
    EXPECT_EQ(renderer.framesDrawn(), 1u);
    EXPECT_EQ(rgb(renderer.pixelAt(640, 360)), (Rgb{0, 255, 0}));
    EXPECT_EQ(rgb(renderer.pixelAt(500, 360)), (Rgb{0, 0, 0}));
    app.step(1.0 / 60.0);
    EXPECT_EQ(renderer.framesDrawn(), 1u);

    // Moved, the box is drawn again where it was and where it is, over the kept picture.
    image.sceneObject().getComponent<engine::RectLayout>()->setAnchoredPosition({-140, 0});
    app.step(1.0 / 60.0);
    EXPECT_EQ(renderer.framesDrawn(), 2u);
    EXPECT_EQ(rgb(renderer.pixelAt(500, 360)), (Rgb{0, 255, 0}));
    EXPECT_EQ(rgb(renderer.pixelAt(640, 360)), (Rgb{0, 0, 0}));

    // A resized window is drawn again once, whole, at its new size.
    SDL_SetWindowSize(app.window()->handle(), 1920, 1080);
    app.step(1.0 / 60.0);
    EXPECT_EQ(renderer.framesDrawn(), 3u);
    EXPECT_EQ(renderer.outputWidth(), 1920);
    EXPECT_EQ(renderer.outputHeight(), 1080);
    EXPECT_EQ(rgb(renderer.pixelAt(500, 360)), (Rgb{0, 255, 0}));
    EXPECT_EQ(rgb(renderer.pixelAt(640, 360)), (Rgb{0, 0, 0}));
    const std::vector<uint32_t> pixels = renderer.outputPixels();
    ASSERT_EQ(pixels.size(), 1920u * 1080u);
    // 1280 x 720 fills 1920 x 1080: no bars, the background reaches the corners.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[1080 / 2 * 1920 + 750] & 0xFFFFFF, 0x00FF00u);
    app.step(1.0 / 60.0);
    EXPECT_EQ(renderer.framesDrawn(), 3u);
}

}  // namespace
