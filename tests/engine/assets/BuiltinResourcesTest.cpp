/*
 * Checks how built-in resources are found by a path without extension and a kind, loaded through
 * requests, and refused when missing, malformed or too large. The fixture copies the shared
 * sources into a temporary folder and adds files of its own, so that a test can break or grow them
 * without touching the originals. A load starts with loadAsync() and is finished by polling the
 * request, so the tests check isDone() before they read its asset or error. The audio decoder is
 * state outside the fixture, shared by whatever runs in the process, and has to be reset after
 * each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/AssetDecoders.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/assets/SpriteAsset.h"
#include "fixtures/assets/BundleFixture.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::AssetKind;

class BuiltinResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // Without the recursive option the subfolders, which hold the resources, would not be
        // copied.
        std::filesystem::copy(fixtures::assetSources() / "Resources", data.path() / "Resources",
                              std::filesystem::copy_options::recursive);
        fixtures::writeFile(data.path() / "Resources/UnAssetBundle/Loading.png",
                            fixtures::pngBytes(3, 3, 5));
        // This is valid JSON with a number where a list belongs, so the failure comes from
        // building the template and not from the JSON parser.
        fixtures::writeText(data.path() / "Resources/UnAssetBundle/Broken.json",
                            "{\"children\": 1}");
        fixtures::writeFile(data.path() / "Resources/Sounds/click.wav", {'R', 'I', 'F', 'F'});
        // Lies beside the Resources folder, where "../outside" would lead if the path were
        // followed.
        fixtures::writeText(data.path() / "outside.txt", "not a resource");
    }
    // A test may have registered a decoder that captures its own locals by reference; it must not
    // stay registered once they are gone.
    void TearDown() override { engine::AssetDecoders::setAudioDecoder(nullptr); }

    // The order of these members matters: resources is built from the path of data and from the
    // component types of app, so both must come first and are destroyed after it.
    testing_support::TempFolder data;
    testing_support::EngineTestApp app;
    engine::BuiltinResources resources{data.path() / "Resources",
                                       &app.app().runtime().componentTypes()};
};

TEST_F(BuiltinResourcesTest, FindsFilesByPathWithoutExtensionAndByKind) {
    // A null file means that nothing may be found. The kind decides which extensions count:
    // UIRoot.json answers to Any and ObjectTemplate but not to RawBytes. The last three paths try
    // to leave the folder by a leading "..", by ".." further inside and by an absolute path.
    const struct {
        const char* path;
        AssetKind kind;
        const char* file;
    } cases[] = {{"UnAssetBundle/UIRoot", AssetKind::Any, "UIRoot.json"},
                 {"UnAssetBundle/UIRoot", AssetKind::ObjectTemplate, "UIRoot.json"},
                 {"UnAssetBundle/UIRoot", AssetKind::RawBytes, nullptr},
                 {"Proto_Byte/TaskDataConfig", AssetKind::RawBytes, "TaskDataConfig.bytes"},
                 {"Proto_Byte/TaskDataConfig", AssetKind::AudioClip, nullptr},
                 {"UnAssetBundle/Loading", AssetKind::Sprite, "Loading.png"},
                 {"UnAssetBundle/Absent", AssetKind::Any, nullptr},
                 {"../outside", AssetKind::RawBytes, nullptr},
                 {"UnAssetBundle/../../outside", AssetKind::RawBytes, nullptr},
                 {"/etc/hostname", AssetKind::Any, nullptr}};
    for (const auto& c : cases) {
        auto found = resources.find(c.path, c.kind);
        if (c.file == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.path;
        } else {
            // Has to stop the test, since the next line reads through the optional.
            ASSERT_TRUE(found.has_value()) << c.path;
            EXPECT_EQ(found->filename(), c.file);
        }
    }
}

// Built-in resources are local files: a load is done when first polled, in the frame that
// asked for it (the loaders poll it from the frame loop).
TEST_F(BuiltinResourcesTest, LoadsCompleteWhenFirstPolled) {
    auto table = resources.loadAsync("Proto_Byte/TaskDataConfig", AssetKind::RawBytes);
    auto root = resources.loadAsync("UnAssetBundle/UIRoot", AssetKind::Any);
    // No frame has run since the two requests were made, so only the isDone() call itself can have
    // finished them.
    ASSERT_TRUE(table->isDone());
    ASSERT_TRUE(root->isDone());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::RawBytesAsset>(table->asset())->text(),
              "task table bytes");
    auto uiRoot = std::dynamic_pointer_cast<engine::ObjectTemplate>(root->asset());
    ASSERT_NE(uiRoot, nullptr);
    EXPECT_NE(uiRoot->root().find("UICamera"), nullptr);
    EXPECT_NE(uiRoot->root().find("EventSystem"), nullptr);
}

// A request may outlive the App and the resources it came from (a static service can hold
// it): it keeps what it needs and completes when polled.
TEST(BuiltinResourcesAloneTest, ALoadWhoseAppIsGoneCompletesWhenPolled) {
    testing_support::TempFolder data;
    std::filesystem::copy(fixtures::assetSources() / "Resources", data.path() / "Resources",
                          std::filesystem::copy_options::recursive);
    // Declared outside the block, so that the request is the one thing that survives it.
    std::shared_ptr<engine::AssetRequest> table;
    {
        testing_support::EngineTestApp app;
        // A raw table builds no components, so this load works without the component types.
        const engine::BuiltinResources resources{data.path() / "Resources", nullptr};
        table = resources.loadAsync("Proto_Byte/TaskDataConfig", AssetKind::RawBytes);
    }
    ASSERT_TRUE(table->isDone());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::RawBytesAsset>(table->asset())->text(),
              "task table bytes");
}

TEST_F(BuiltinResourcesTest, MissingIsQuietAndMalformedIsLogged) {
    engine::LogCapture log;
    auto missing = resources.loadAsync("UnAssetBundle/Absent", AssetKind::Any);
    auto broken = resources.loadAsync("UnAssetBundle/Broken", AssetKind::Any);
    app.frames(1);
    ASSERT_TRUE(missing->isDone());
    ASSERT_TRUE(broken->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
    EXPECT_EQ(broken->asset(), nullptr);
    // One line for two failed loads: the malformed file accounts for it, and the absent one adds
    // none.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Broken: children: a list is required"));
}

// A file past its kind's limit is refused unread, and the error names the resource: before, a
// 2 GB UI root was read and parsed for seconds and gigabytes before it failed, and an
// oversized table was handed on whole.
TEST_F(BuiltinResourcesTest, AFileLargerThanItsKindAllowsIsRefusedUnreadAndNamed) {
    const struct {
        const char* path;
        const char* file;
        AssetKind kind;
    } cases[] = {
        {"UnAssetBundle/UIRoot", "UnAssetBundle/UIRoot.json", AssetKind::ObjectTemplate},
        {"Proto_Byte/TaskDataConfig", "Proto_Byte/TaskDataConfig.bytes", AssetKind::RawBytes},
        {"UnAssetBundle/Loading", "UnAssetBundle/Loading.png", AssetKind::Sprite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::filesystem::path file = data.path() / "Resources" / c.file;
        // The limit goes by the extension with its dot, such as ".json", and not by the kind.
        const uint64_t limit = engine::BuiltinResources::maxBytes(file.extension().string());
        EXPECT_GE(limit, 1ull << 20) << "far above what the game ships";
        // One byte over is the smallest size that must be refused. The file grows by zero bytes,
        // so a load that read it anyway would fail with a different error or succeed, and the
        // checks below would tell.
        std::filesystem::resize_file(file, limit + 1);
        engine::LogCapture log;
        auto load = resources.loadAsync(c.path, c.kind);
        ASSERT_TRUE(load->isDone());
        EXPECT_EQ(load->asset(), nullptr);
        const std::string tooLarge = "more than the " + std::to_string(limit) + " allowed";
        EXPECT_NE(load->error().find(tooLarge), std::string::npos) << load->error();
        EXPECT_TRUE(log.contains("built-in resource \"" + std::string(c.path) + "\": cannot read " +
                                 file.string()));
    }
}

TEST_F(BuiltinResourcesTest, AudioGoesThroughTheRegisteredDecoder) {
    // The App registers the real decoder; take it away to see the error without one.
    engine::AssetDecoders::setAudioDecoder({});
    auto before = resources.loadAsync("Sounds/click", AssetKind::AudioClip);
    app.frames(1);
    ASSERT_TRUE(before->isDone());
    EXPECT_NE(before->error().find("no audio decoder"), std::string::npos);

    std::string decodedName;
    size_t decodedSize = 0;
    engine::AssetDecoders::setAudioDecoder([&](std::string name, std::vector<uint8_t> bytes)
                                               -> engine::Result<std::shared_ptr<engine::Asset>> {
        decodedName = name;
        decodedSize = bytes.size();
        // Raw bytes take the place of a decoded clip: the test only needs some asset that the
        // request can hand on.
        return std::shared_ptr<engine::Asset>(std::make_shared<engine::RawBytesAsset>(name, bytes));
    });
    auto after = resources.loadAsync("Sounds/click", AssetKind::AudioClip);
    app.frames(1);
    ASSERT_TRUE(after->isDone());
    EXPECT_NE(after->asset(), nullptr);
    // The decoder gets the last part of the path, "click" out of "Sounds/click", and the four
    // bytes that SetUp wrote.
    EXPECT_EQ(decodedName, "click");
    EXPECT_EQ(decodedSize, 4u);
}

}  // namespace
