/*
 * Checks that folders of source files become bundles plus a manifest that lists their names,
 * dependencies and hashes. Most tests go through the shared game data, which packs its sources
 * into a streaming folder, and then open the results with Bundle to look inside. Errors come at
 * two moments: add() refuses bad and repeated names at once, while write() finds what shows only
 * when all bundles are known or the folders are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/Sha256.h"
#include "fixtures/assets/BundleFixture.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::BundlePacker;

class BundlePackerTest : public testing::Test {
protected:
    testing_support::TempFolder folder;
    fixtures::GameData data{folder.path()};
};

TEST_F(BundlePackerTest, WritesBundlesAndAManifestWithTheirHashes) {
    data.pack();
    auto manifestBundle =
        engine::Bundle::open("StreamingAssets", data.streaming / "StreamingAssets");
    ASSERT_TRUE(manifestBundle.ok()) << manifestBundle.error();
    auto asset =
        manifestBundle.value()->loadAsset("AssetBundleManifest", engine::AssetKind::Manifest, {});
    ASSERT_TRUE(asset.ok()) << asset.error();
    auto manifest = std::dynamic_pointer_cast<engine::BundleManifest>(asset.value());
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->bundleNames(),
              (std::vector<std::string>{"common", "def", "gameui", "sprite"}));
    EXPECT_EQ(manifest->dependencies("gameui"), (std::vector<std::string>{"common", "def"}));
    // The manifest's hash has to be that of the file as it lies on disk.
    for (const std::string& name : manifest->bundleNames()) {
        auto actual = engine::Sha256::hexOfFile(data.streaming / name);
        ASSERT_TRUE(actual.ok());
        EXPECT_EQ(manifest->hash(name), actual.value()) << name;
    }
    auto skin = engine::Bundle::open("def", data.streaming / "def");
    ASSERT_TRUE(skin.ok());
    EXPECT_EQ(skin.value()->entryNames(), (std::vector<std::string>{"64.png", "64@obj.json"}));
}

TEST_F(BundlePackerTest, PackingIsReproducibleAndLeavesUnchangedFilesAlone) {
    data.pack();
    const auto firstBytes = engine::FileBytes::read(data.streaming / "gameui").value();
    const auto firstTime = std::filesystem::last_write_time(data.streaming / "gameui");
    // Lets the clock move on, so that a file written again would show a later time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Changes def, on which gameui depends, but nothing in gameui itself: a change in a dependency
    // must not touch the bundles that use it.
    fixtures::writeText(data.sources / "def" / "128@obj.json", "{}");
    data.pack();
    EXPECT_EQ(engine::FileBytes::read(data.streaming / "gameui").value(), firstBytes);
    EXPECT_EQ(std::filesystem::last_write_time(data.streaming / "gameui"), firstTime);
    auto skin = engine::Bundle::open("def", data.streaming / "def");
    ASSERT_TRUE(skin.ok());
    EXPECT_TRUE(skin.value()->contains("128@obj"));
}

TEST_F(BundlePackerTest, RefusesBadNamesAndUnknownDependencies) {
    BundlePacker packer;
    // In turn: capitals, an empty name, a way up, a leading dot, a slash and a space.
    for (const char* bad : {"GameUI", "", "../up", ".hidden", "a/b", "sp ace"}) {
        EXPECT_FALSE(packer.add({bad, data.sources / "gameui", {}}).ok()) << bad;
    }
    // An unknown dependency passes here, as its bundle could still be added; write() is where it
    // fails. The next line is refused because the name is taken.
    ASSERT_TRUE(packer.add({"gameui", data.sources / "gameui", {"missing"}}).ok());
    EXPECT_FALSE(packer.add({"gameui", data.sources / "gameui", {}}).ok());
    auto written = packer.write(data.streaming, "StreamingAssets");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find("\"missing\""), std::string::npos);

    BundlePacker noFolder;
    // The folder is not looked at until write().
    ASSERT_TRUE(noFolder.add({"ghost", folder.path() / "no-such-folder", {}}).ok());
    EXPECT_FALSE(noFolder.write(data.streaming, "StreamingAssets").ok());
}

TEST(BundlePackerEmptyTest, AFolderWithoutFilesPacksIntoAnEmptyBundleThatOpens) {
    // An archive without entries still has its end record, so it is not the same as zero bytes,
    // which Bundle refuses.
    auto bytes = BundlePacker::pack({});
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto bundle = engine::Bundle::fromBytes("empty", bytes.value());
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    EXPECT_TRUE(bundle.value()->entryNames().empty());
}

}  // namespace
