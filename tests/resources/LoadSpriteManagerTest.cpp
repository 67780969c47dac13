// The sprite loader against real bundles: a skin bundle with sprite carriers and the sprite
// bundle with the split-alpha material, packed by the build's packer and fetched through the
// resource loader and the bundle manager.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Image.h"
#include "resources/AssetManager.h"
#include "resources/LoadSpriteManager.h"
#include "resources/ResourceLoadManager.h"
#include "support/GameManagers.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;
using UISystem::LoadSpriteManager;

// Creates the parent folders first, as the sources tree starts out empty. The assertion needs a
// void function, and a failure leaves only this helper, not the test that called it.
void writeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(engine::FileBytes::writeAtomically(file, bytes).ok());
}

// Writes the characters as they are, with no end mark or newline added.
void writeText(const fs::path& file, const std::string& text) {
    writeFile(file, std::vector<uint8_t>(text.begin(), text.end()));
}

// Each byte is 200, alpha included, at four bytes per pixel (16 x 16 gives 1024). The tests look
// at the size of these images, not at their colour.
void writePng(const fs::path& file, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 200);
    auto png = engine::ImageCodec::encodePng(engine::Texture("fixture", width, height, pixels));
    ASSERT_TRUE(png.ok());
    writeFile(file, *png);
}

// Gives the JSON of an object with one SpriteDisplay: carrier("64@obj", "64") is an object named
// 64@obj that shows the image 64. The names go in unescaped, so they must not hold quotes or
// backslashes.
std::string carrier(const std::string& name, const std::string& sprite) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "SpriteDisplay", "sprite": ")" +
           sprite + R"("}]})";
}

/// Streamed assets below a folder of the test's own: the skin bundle "def" with the carriers
/// 64@obj (16 x 16), 128@obj (32 x 24), hollow@obj (names a missing image) and plain@obj (no
/// sprite display), and the bundle "sprite" with the material etc1alpha.
void writeBundles(const fs::path& root) {
    const fs::path sources = root / "sources";
    writePng(sources / "def/64.png", 16, 16);
    writeText(sources / "def/64@obj.json", carrier("64@obj", "64"));
    writePng(sources / "def/128.png", 32, 24);
    writeText(sources / "def/128@obj.json", carrier("128@obj", "128"));
    // No image called nope is written, so this carrier loads but has no sprite to show.
    writeText(sources / "def/hollow@obj.json", carrier("hollow@obj", "nope"));
    // Without components, to test a carrier that arrives but lacks the display the loader looks
    // for.
    writeText(sources / "def/plain@obj.json", R"({"name": "plain@obj"})");
    writeText(sources / "sprite/etc1alpha.mat",
              R"({"shader": "Sprite/SplitAlpha", "textures": ["_MainTex", "_AlphaTex"]})");
    engine::BundlePacker packer;
    ASSERT_TRUE(packer.add({"def", sources / "def", {}}).ok());
    ASSERT_TRUE(packer.add({"sprite", sources / "sprite", {}}).ok());
    auto written = packer.write(root / "StreamingAssets", "StreamingAssets");
    ASSERT_TRUE(written.ok()) << written.error();
}

// Builds the bundles and the game anew for each test. The bundles have to be on disk before the
// game is created, which the order of the members at the end ensures.
class LoadSprite : public ::testing::Test {
protected:
    // m_assets is declared first and so exists when options() writes into it; only then is the
    // game built from the result. Swapping the two members would use the folder before it is
    // constructed.
    LoadSprite() : m_app(options(m_assets)) {
        loader = testing_support::GameManagers::bringUp(m_app.scene(), {}).loader;
    }

    // The default of 50 x 50 matches none of the fixture images, so a change to a sprite's own
    // size cannot go unnoticed.
    engine::Image& image(const std::string& name, engine::Vec2 size = {50, 50}) {
        engine::SceneObject& object = m_app.scene().createObject(name);
        object.addComponent<engine::RectLayout>().setSize(size);
        return object.addComponent<engine::Image>();
    }
    // Works only for objects with a RectLayout, such as those made by image(); the result of the
    // lookup is not checked.
    static engine::Vec2 sizeOf(const engine::Image& image) {
        return image.sceneObject().getComponent<engine::RectLayout>()->size();
    }
    /// Runs frames until the loads settle (bundle fetches take a few).
    void settle() { m_app.frames(30); }

    ResourceLoadManager* loader = nullptr;

private:
    // Static because it runs while the members are still being initialised. Writing the bundles
    // here puts them in place before the game starts.
    static engine::AppOptions options(const testing_support::TempFolder& assets) {
        writeBundles(assets.path());
        engine::AppOptions options;
        options.assetsDir = assets.path();
        return options;
    }

    // Members are destroyed in reverse order, so the folder outlives the game that reads from it.
    testing_support::TempFolder m_assets;
    testing_support::TestApp m_app;
};

TEST_F(LoadSprite, LoadsTheCarrierOnceAndThenAnswersFromTheCache) {
    engine::Image& first = image("first");

    LoadSpriteManager::setImageSprite(&first, "Sprite/def/64", false);
    // Nothing is shown yet: the first request for a sprite has to wait for its carrier.
    EXPECT_EQ(first.sprite(), nullptr);
    settle();

    ASSERT_NE(first.sprite(), nullptr);
    EXPECT_EQ(first.sprite()->rect.width, 16);
    // The cache key is the carrier's path, which is the requested path with "@obj" added.
    ASSERT_EQ(LoadSpriteManager::_mdicLoadSprite().count("Sprite/def/64@obj"), 1u);

    // A cached sprite is shown inside the call, without asking the loader again.
    engine::Image& second = image("second");
    // Emptied so that a new request to the loader would leave its path here.
    loader->_mPath.clear();
    LoadSpriteManager::setImageSprite(&second, "Sprite/def/64", false);
    // Checked without running a frame, which is what proves that the cache answered inside the
    // call.
    EXPECT_EQ(second.sprite(), first.sprite());
    EXPECT_EQ(loader->_mPath, "");
}

TEST_F(LoadSprite, TwoCallsInFlightBothFillTheirImagesAndCacheOneEntry) {
    engine::Image& a = image("a");
    engine::Image& b = image("b");

    LoadSpriteManager::setImageSprite(&a, "Sprite/def/128", false);
    // The first request has not been answered yet, so this one finds no cached sprite either and
    // has to wait as well.
    LoadSpriteManager::setImageSprite(&b, "Sprite/def/128", false);
    settle();

    ASSERT_NE(a.sprite(), nullptr);
    // Both images hold the same sprite object, not two equal ones, and the second arrival adds no
    // further entry to the cache.
    EXPECT_EQ(a.sprite(), b.sprite());
    EXPECT_EQ(LoadSpriteManager::_mdicLoadSprite().size(), 1u);
}

TEST_F(LoadSprite, ALateSpriteNeverReplacesANewerRequestForTheSameImage) {
    // A cell redrawn twice in quick succession: the first value's sprite is still loading when
    // the second is asked for. Whatever the second one gives, the first must not land later.
    LoadSpriteManager::setImageSprite(nullptr, "Sprite/def/64", false);
    settle();
    // The sprite loaded in advance, which lets the first case be answered inside the call and is
    // what the cell must show at the end of both cases.
    const auto sixtyFour = LoadSpriteManager::_mdicLoadSprite().at("Sprite/def/64@obj");
    const struct {
        const char* name;
        bool showFirst;     // the image shows 64 before the two requests
        const char* newer;  // the second request
    } cases[] = {
        {"the newer one is answered at once from the cache", false, "Sprite/def/64"},
        {"the newer one cannot be loaded", true, "Sprite/def/8192"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The older request must really load: forget any earlier answer for it.
        loader->_mdicUIUnderRoot.erase("Sprite/def/128@obj");
        // Two caches have to forget it, the loader's and this one; if either still knew it, the
        // older request might not be in flight when the newer one comes.
        LoadSpriteManager::_mdicLoadSprite().erase("Sprite/def/128@obj");
        engine::Image& cell = image("cell");
        // Only the second case needs this: its newer request gives no sprite, so the 64 shown
        // before must be what stays.
        if (c.showFirst) {
            LoadSpriteManager::setImageSprite(&cell, "Sprite/def/64", false);
        }

        LoadSpriteManager::setImageSprite(&cell, "Sprite/def/128", false);
        // Made before any frame runs, so the request for 128 is still open and is now the older
        // one for this cell.
        LoadSpriteManager::setImageSprite(&cell, c.newer, false);
        settle();

        // In the first case 64 is the newer answer. In the second it is the picture from before,
        // which neither the failed request nor the late 128 may replace.
        EXPECT_EQ(cell.sprite(), sixtyFour);
        EXPECT_EQ(LoadSpriteManager::_mdicLoadSprite().count("Sprite/def/128@obj"), 1u)
            << "the late sprite is still kept for later use";
    }
}

// A null image is a way to load a sprite in advance. Native size is asked for as well, to show
// that the sizing step copes with having no image.
TEST_F(LoadSprite, WithoutAnImageTheSpriteIsStillCached) {
    LoadSpriteManager::setImageSprite(nullptr, "Sprite/def/64", true);
    settle();

    ASSERT_EQ(LoadSpriteManager::_mdicLoadSprite().count("Sprite/def/64@obj"), 1u);
    EXPECT_NE(LoadSpriteManager::_mdicLoadSprite()["Sprite/def/64@obj"], nullptr);
}

// The size can be set when the carrier arrives or at once from the cache. The four cases pair both
// ways with both values of the flag.
TEST_F(LoadSprite, NativeSizeOnlyWhenAskedOnBothPaths) {
    struct Case {
        bool cachedFirst;
        bool native;
        engine::Vec2 expected;
    };
    // The image 128 is 32 x 24 pixels, so a target starting at 50 x 50 must become 32 x 24 when
    // native is set and keep its size when it is not.
    const Case cases[] = {
        {false, false, {50, 50}},
        {false, true, {32, 24}},
        {true, false, {50, 50}},
        {true, true, {32, 24}},
    };
    for (const Case& c : cases) {
        // Without this, the sprite cached by an earlier case would turn a loading case into a
        // cached one.
        LoadSpriteManager::_mdicLoadSprite().clear();
        if (c.cachedFirst) {
            LoadSpriteManager::setImageSprite(nullptr, "Sprite/def/128", false);
            settle();
        }
        engine::Image& target = image("target");
        LoadSpriteManager::setImageSprite(&target, "Sprite/def/128", c.native);
        settle();
        ASSERT_NE(target.sprite(), nullptr);
        EXPECT_EQ(sizeOf(target), c.expected)
            << (c.cachedFirst ? "cached" : "loading") << (c.native ? ", native" : "");
    }
}

TEST_F(LoadSprite, MissingCarrierLeavesTheImageAndCachesNothing) {
    engine::Image& target = image("target");
    // Shows a sprite first, so that an image left alone can be told from one that was cleared.
    LoadSpriteManager::setImageSprite(&target, "Sprite/def/64", false);
    settle();
    const auto shown = target.sprite();

    LoadSpriteManager::setImageSprite(&target, "Sprite/def/8192", false);
    settle();

    EXPECT_EQ(target.sprite(), shown);
    // Asked with count() because operator[] would itself add the entry that must not be there.
    EXPECT_EQ(LoadSpriteManager::_mdicLoadSprite().count("Sprite/def/8192@obj"), 0u);
}

// Unlike a missing carrier, one that arrives without its image counts as an answer: the empty
// sprite is cached and replaces the picture on the target.
TEST_F(LoadSprite, CarrierWithoutItsImageCachesAnEmptySpriteAndSaysSoLater) {
    engine::Image& target = image("target");
    LoadSpriteManager::setImageSprite(&target, "Sprite/def/64", false);
    settle();
    LoadSpriteManager::setImageSprite(&target, "Sprite/def/hollow", false);
    settle();
    ASSERT_EQ(LoadSpriteManager::_mdicLoadSprite().count("Sprite/def/hollow@obj"), 1u);
    EXPECT_EQ(target.sprite(), nullptr);

    engine::Image& other = image("other");
    LoadSpriteManager::setImageSprite(&other, "Sprite/def/64", false);
    // Starts just before the second request, so what was logged while the carrier loaded is left
    // out of the count.
    engine::LogCapture log;
    LoadSpriteManager::setImageSprite(&other, "Sprite/def/hollow", false);

    EXPECT_EQ(other.sprite(), nullptr);
    // No frame has run since the request, so the message comes from the cached answer, and it
    // names the carrier.
    EXPECT_EQ(log.count("Sprite/def/hollow@obj"), 1);
}

TEST_F(LoadSprite, CarrierWithoutASpriteDisplayIsReportedNotUsed) {
    engine::Image& target = image("target");
    LoadSpriteManager::setImageSprite(&target, "Sprite/def/64", false);
    settle();
    // The carrier loads but has no display to take a sprite from, so this picture has to stay and
    // nothing may be cached.
    const auto shown = target.sprite();
    engine::LogCapture log;

    LoadSpriteManager::setImageSprite(&target, "Sprite/def/plain", false);
    settle();

    EXPECT_EQ(target.sprite(), shown);
    EXPECT_EQ(LoadSpriteManager::_mdicLoadSprite().count("Sprite/def/plain@obj"), 0u);
    EXPECT_TRUE(log.contains("sprite carrier \"Sprite/def/plain@obj\""));
}

TEST_F(LoadSprite, ImageGoneBeforeTheCarrierArrivesIsSkipped) {
    engine::Image& target = image("target");
    // Asks for native size too, so the late answer would have both a sprite and a size to set on
    // the image that is gone.
    LoadSpriteManager::setImageSprite(&target, "Sprite/def/64", true);
    // Done before any frame runs, while the carrier is still loading. The reference target must
    // not be used after this line.
    target.sceneObject().destroyImmediate();
    settle();

    // The sprite is kept all the same, for the next image that asks for it.
    EXPECT_EQ(LoadSpriteManager::_mdicLoadSprite().count("Sprite/def/64@obj"), 1u);
}

TEST_F(LoadSprite, SplitAlphaMaterialOncePerTextureAfterTheTemplateArrives) {
    // 64 bytes make 4 x 4 pixels of four bytes each. The fill values have no bearing on the
    // checks, which compare the texture objects.
    auto colour = std::make_shared<engine::Texture>("colour", 4, 4, std::vector<uint8_t>(64, 9));
    auto alpha = std::make_shared<engine::Texture>("alpha", 4, 4, std::vector<uint8_t>(64, 7));
    engine::Sprite sprite{"tile", colour, {0, 0, 4, 4}, alpha};

    // The first call only starts the template's load.
    EXPECT_EQ(LoadSpriteManager::_getMatbySprite(sprite), nullptr);
    settle();

    // The same call as before, but with the template loaded it can now build the material.
    const auto material = LoadSpriteManager::_getMatbySprite(sprite);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader(), "Sprite/SplitAlpha");
    EXPECT_EQ(material->texture("_MainTex"), colour);
    EXPECT_EQ(material->texture("_AlphaTex"), alpha);
    // A second call for the same sprite returns the same material object, not a new copy.
    EXPECT_EQ(LoadSpriteManager::_getMatbySprite(sprite), material);
    // The template itself stays untouched for the next texture.
    auto held =
        std::dynamic_pointer_cast<engine::MaterialAsset>(loader->getRes("Sprite/etc1alpha"));
    ASSERT_NE(held, nullptr);
    // The textures were set on a copy. Had they gone into the shared template, the next sprite's
    // material would start with this one's colour texture.
    EXPECT_EQ(held->texture("_MainTex"), nullptr);

    auto otherColour =
        std::make_shared<engine::Texture>("other", 4, 4, std::vector<uint8_t>(64, 1));
    // Shares the alpha texture and differs in the colour texture, which is enough to need a
    // material of its own.
    engine::Sprite other{"other", otherColour, {0, 0, 4, 4}, alpha};
    const auto second = LoadSpriteManager::_getMatbySprite(other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, material);
    EXPECT_EQ(LoadSpriteManager::_mdicmat().size(), 2u);
}

}  // namespace

// ---- the skins the build ships ----------------------------------------------------------------

class ShippedSkins : public ::testing::Test {
protected:
    // These tests reach the loader only through LoadSpriteManager, so the managers that bringUp
    // returns are not kept.
    ShippedSkins() : m_app(options()) { testing_support::GameManagers::bringUp(m_app.scene(), {}); }

    engine::Image& image() {
        return m_app.scene().createObject("Img_tile").addComponent<engine::Image>();
    }
    void settle() { m_app.frames(30); }

private:
    // Points at the build's own output instead of a test folder, so these tests depend on the
    // assets having been built.
    static engine::AppOptions options() {
        engine::AppOptions options;
        options.assetsDir = fs::path(VORNEX_BUILD_DIR);
        return options;
    }

    testing_support::TestApp m_app;
};

TEST_F(ShippedSkins, EveryTileOfEverySkinArrivesAsASquareSprite) {
    // Stops at once with a hint; without the assets each of the 48 tiles would fail for the same
    // reason.
    ASSERT_TRUE(fs::exists(fs::path(VORNEX_BUILD_DIR) / "StreamingAssets/StreamingAssets"))
        << "build the target vornex_assets first";
    for (const char* skin : {"def", "ember", "neon", "contrast"}) {
        // The twelve powers of two from 2 to 4096, for each of four skins. The paths have the form
        // "Sprite/ember/64".
        for (int value : {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096}) {
            const std::string path = std::string("Sprite/") + skin + "/" + std::to_string(value);
            engine::Image& tile = image();
            // Asks for the native size, since that is what is measured below.
            LoadSpriteManager::setImageSprite(&tile, path, true);
            settle();
            // Stops the test at the first missing tile, as the checks below read through the
            // sprite.
            ASSERT_NE(tile.sprite(), nullptr) << path;
            // Laid out at its native size, a tile fills a 128-pixel design cell; its image is
            // square and at least as large as that cell on a 1080p screen.
            const engine::Vec2 laidOut =
                tile.sceneObject().getComponent<engine::RectLayout>()->sizeDelta();
            EXPECT_EQ(laidOut.x, 128) << path;
            EXPECT_EQ(laidOut.y, 128) << path;
            EXPECT_EQ(tile.sprite()->rect.width, tile.sprite()->rect.height) << path;
            // The laid-out size is not the pixel count here: an image at least 192 pixels wide
            // still has to come out at 128.
            EXPECT_GE(tile.sprite()->rect.width, 192) << path;
        }
    }
}
