/*
 * Checks reading bundles, from opening the archive through finding an entry by name and kind to
 * decoding it into an asset. Archives are packed in memory, and the tests for damage then change
 * single bytes or sizes in them. The checks come in two stages: what is wrong with the archive as
 * a whole fails when it is opened, while what is wrong with one entry fails only when that entry
 * is loaded. A load takes a context with the component types and the bundles to search for images
 * that the bundle itself lacks. The last tests compare a bundle held in memory with one read from
 * its file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/MaterialAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/assets/SpriteDisplay.h"
#include "engine/assets/TextureAsset.h"
#include "fixtures/assets/BundleFixture.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::AssetKind;
using engine::Bundle;
using engine::BundlePacker;

std::vector<uint8_t> text(const std::string& value) {
    return {value.begin(), value.end()};
}

// Packs the entries and opens the result without touching the disk. The failures are reported with
// EXPECT, since ASSERT returns without a value and cannot be used in a function that has one; a
// bundle that does not open comes back as null.
std::shared_ptr<Bundle> bundleOf(const std::string& name,
                                 const std::vector<BundlePacker::Entry>& entries) {
    auto archive = BundlePacker::pack(entries);
    EXPECT_TRUE(archive.ok());
    auto bundle = Bundle::fromBytes(name, archive.value());
    EXPECT_TRUE(bundle.ok()) << (bundle.ok() ? "" : bundle.error());
    return bundle.ok() ? bundle.value() : nullptr;
}

class BundleLoads : public testing::Test {
protected:
    // Comes before the bundles because starting the app sets up the image decoder that loading
    // their pictures needs.
    testing_support::EngineTestApp app;
    // The template 64@obj names an image of this bundle, while shared@obj names one that only the
    // common bundle has. That difference is what the tests on dependencies rest on.
    std::shared_ptr<Bundle> skin = bundleOf(
        "def",
        {{"64.png", fixtures::pngBytes(16, 8, 1)},
         {"64@obj.json", text(R"({"components": [{"type": "SpriteDisplay", "sprite": "64"}]})")},
         {"shared@obj.json",
          text(R"({"components": [{"type": "SpriteDisplay", "sprite": "shared"}]})")},
         {"notes.txt", text("skin notes")},
         {"split.mat", text(R"({"shader": "split", "textures": ["_MainTex"]})")}});
    std::shared_ptr<Bundle> common =
        bundleOf("common", {{"shared.png", fixtures::pngBytes(2, 2, 9)}});

    // Offers common as the one dependency. A test that needs a load without it builds its own
    // context.
    engine::BundleLoadContext context() {
        return {&app.app().runtime().componentTypes(), {common}};
    }
};

TEST_F(BundleLoads, ListsEntriesAndFindsAssetsByNameAndKind) {
    EXPECT_EQ(skin->entryNames(),
              (std::vector<std::string>{"64.png", "64@obj.json", "shared@obj.json", "notes.txt",
                                        "split.mat"}));
    // The same PNG answers as a sprite and as a texture. Names are given without the extension,
    // and they are case-sensitive.
    EXPECT_TRUE(skin->contains("64", AssetKind::Sprite));
    EXPECT_TRUE(skin->contains("64", AssetKind::Texture));
    EXPECT_FALSE(skin->contains("64", AssetKind::ObjectTemplate));
    EXPECT_TRUE(skin->contains("64@obj"));
    EXPECT_FALSE(skin->contains("64@OBJ"));
}

// A bundle is a local file: an asset load is done when first polled, in the frame that asked.
TEST_F(BundleLoads, AnAsyncLoadCompletesWhenFirstPolled) {
    auto request = skin->loadAssetAsync("64@obj", AssetKind::ObjectTemplate, context());
    // No frame runs in this test, so the poll itself does the load.
    ASSERT_TRUE(request->isDone());
    auto carrier = std::dynamic_pointer_cast<engine::ObjectTemplate>(request->asset());
    ASSERT_NE(carrier, nullptr);
    auto* display = carrier->root().getComponent<engine::SpriteDisplay>();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->sprite(), nullptr);
    // The template names the sprite without a rectangle, so it covers the whole 16 by 8 picture.
    EXPECT_EQ(display->sprite()->rect.width, 16);
    EXPECT_EQ(display->sprite()->rect.height, 8);
}

TEST_F(BundleLoads, EachKindDecodesToItsAssetClass) {
    // A request for Any settles on one kind: for a PNG that is Sprite and not Texture, and for a
    // .json file it is ObjectTemplate.
    const struct {
        const char* asset;
        AssetKind kind;
        AssetKind expected;
    } cases[] = {{"64", AssetKind::Any, AssetKind::Sprite},
                 {"64", AssetKind::Texture, AssetKind::Texture},
                 {"notes", AssetKind::RawBytes, AssetKind::RawBytes},
                 {"split", AssetKind::Material, AssetKind::Material},
                 {"64@obj", AssetKind::Any, AssetKind::ObjectTemplate}};
    for (const auto& c : cases) {
        auto loaded = skin->loadAsset(c.asset, c.kind, context());
        ASSERT_TRUE(loaded.ok()) << c.asset << ": " << loaded.error();
        EXPECT_EQ(loaded.value()->kind(), c.expected) << c.asset;
    }
    auto notes = skin->loadAsset("notes", AssetKind::RawBytes, context());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::RawBytesAsset>(notes.value())->text(),
              "skin notes");
    auto material = skin->loadAsset("split", AssetKind::Material, context());
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::MaterialAsset>(material.value())
                    ->hasProperty("_MainTex"));
}

TEST_F(BundleLoads, TemplatesFindImagesInDependencies) {
    auto withDependency = skin->loadAsset("shared@obj", AssetKind::ObjectTemplate, context());
    ASSERT_TRUE(withDependency.ok()) << withDependency.error();
    auto carrier = std::dynamic_pointer_cast<engine::ObjectTemplate>(withDependency.value());
    EXPECT_NE(carrier->root().getComponent<engine::SpriteDisplay>()->sprite(), nullptr);

    // Starts after the load that succeeds, so the line about the missing image can only come from
    // the one below.
    engine::LogCapture log;
    // The same template with no bundles to search. The load still succeeds and only the sprite
    // stays null, so one lost image does not cost the whole object.
    auto alone = skin->loadAsset("shared@obj", AssetKind::ObjectTemplate,
                                 {&app.app().runtime().componentTypes(), {}});
    ASSERT_TRUE(alone.ok());
    auto lonely = std::dynamic_pointer_cast<engine::ObjectTemplate>(alone.value());
    EXPECT_EQ(lonely->root().getComponent<engine::SpriteDisplay>()->sprite(), nullptr);
    EXPECT_TRUE(log.contains("no image named \"shared\""));
}

TEST_F(BundleLoads, MissingAssetsAndOtherKindsFailQuietly) {
    engine::LogCapture log;
    // Three ways to miss: no entry of that name, a PNG asked for as raw bytes, and a text file
    // asked for as audio. A wrong kind counts as absent, not as damage.
    for (auto [asset, kind] :
         {std::pair{"65", AssetKind::Any}, std::pair{"64", AssetKind::RawBytes},
          std::pair{"notes", AssetKind::AudioClip}}) {
        auto request = skin->loadAssetAsync(asset, kind, context());
        app.frames(1);
        ASSERT_TRUE(request->isDone());
        EXPECT_EQ(request->asset(), nullptr) << asset;
        EXPECT_NE(request->error().find("has no"), std::string::npos) << request->error();
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BundleLoads, AMalformedTemplateIsALoggedErrorNamingIt) {
    // The JSON is well formed and only the component type is unknown. Unlike a missing image this
    // fails the load, and the message gives the path to the field at fault.
    auto broken =
        bundleOf("gameui", {{"Page_Game.json", text(R"({"components": [{"type": "Nope"}]})")}});
    engine::LogCapture log;
    auto loaded = broken->loadAsset("Page_Game", AssetKind::ObjectTemplate, context());
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(log.contains("Page_Game: components[0].type: unknown component type \"Nope\""));
}

TEST_F(BundleLoads, UnloadingKeepsLoadedAssetsAndRefusesNewLoads) {
    auto sprite = skin->loadAsset("64", AssetKind::Sprite, context());
    ASSERT_TRUE(sprite.ok());
    skin->unload();
    EXPECT_FALSE(skin->isLoaded());
    auto kept = std::dynamic_pointer_cast<engine::SpriteAsset>(sprite.value());
    // The sprite owns its decoded pixels and needs nothing more from the archive.
    EXPECT_EQ(kept->sprite()->texture->width(), 16);
    // An entry not loaded before, so it would have to be read from the archive that was given up.
    auto later = skin->loadAsset("notes", AssetKind::RawBytes, context());
    ASSERT_FALSE(later.ok());
    EXPECT_NE(later.error().find("unloaded"), std::string::npos);
}

TEST(BundleArchive, DamagedArchivesAreErrors) {
    auto archive = BundlePacker::pack({{"a.txt", text(std::string(300, 'a'))}});
    ASSERT_TRUE(archive.ok());
    const std::vector<uint8_t>& good = archive.value();
    // Half of the file is lost, and with it the directory at its end.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    // The end record of a ZIP archive without a comment is its last 22 bytes. Cutting 5 of them
    // spoils that record and leaves the entries and the directory whole.
    std::vector<uint8_t> tailCut(good.begin(), good.end() - 5);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"garbage", text("this is not an archive at all, only text")},
        {"truncated", truncated},
        {"no end record", tailCut}};
    for (const auto& [label, bytes] : cases) {
        auto bundle = Bundle::fromBytes("gameui", bytes);
        ASSERT_FALSE(bundle.ok()) << label;
        // Each error opens with the bundle's name, whatever the damage; rfind with position 0
        // tests for the prefix.
        EXPECT_EQ(bundle.error().rfind("bundle \"gameui\": ", 0), 0u) << bundle.error();
    }
    auto missing = Bundle::open("gameui", "/nonexistent/gameui");
    EXPECT_FALSE(missing.ok());
}

TEST(BundleArchive, ADamagedEntryFailsItsLoadWithALogLine) {
    auto archive = BundlePacker::pack({{"a.txt", text(std::string(200, 'A'))}});
    ASSERT_TRUE(archive.ok());
    std::vector<uint8_t> bytes = archive.value();
    // The entry's data follows its 30-byte local header, its name and its extra field.
    const size_t nameLength = bytes[26] | (bytes[27] << 8);
    const size_t extraLength = bytes[28] | (bytes[29] << 8);
    const size_t dataStart = 30 + nameLength + extraLength;
    ASSERT_LT(dataStart, bytes.size());
    // An XOR with a value other than zero is sure to change the byte. Only packed data is hit and
    // both headers stay intact, so the archive must still open and the damage shows when the entry
    // is read.
    bytes[dataStart] ^= 0x5a;
    bytes[dataStart + 1] ^= 0x5a;
    auto bundle = Bundle::fromBytes("gameui", bytes);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    engine::LogCapture log;
    auto loaded = bundle.value()->loadAsset("a", AssetKind::RawBytes, {});
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("damaged entry \"a.txt\""), std::string::npos) << loaded.error();
    EXPECT_TRUE(log.contains("bundle \"gameui\": damaged entry"));
}

// Rewrites the size that every entry of a packed archive declares for its unpacked data, in its
// local header and in the central directory alike, so that the archive still looks consistent.
void claimUnpackedSize(std::vector<uint8_t>& archive, uint32_t size) {
    // The field can lie at any offset, so it is copied bytewise and not written through a pointer
    // to a number.
    const auto put = [&](size_t at) { std::memcpy(archive.data() + at, &size, sizeof size); };
    // 46 bytes is the fixed part of a central directory header, the longer of the two kinds, so
    // both writes below stay inside the archive. The end record follows the last header, so the
    // bound skips none.
    for (size_t i = 0; i + 46 <= archive.size(); ++i) {
        if (std::memcmp(archive.data() + i, "PK\x03\x04", 4) == 0) {
            // The unpacked size is at offset 22 in a local header and at 24 in a central one,
            // which has a two-byte field more before it.
            put(i + 22);
        } else if (std::memcmp(archive.data() + i, "PK\x01\x02", 4) == 0) {
            put(i + 24);
        }
    }
}

TEST(BundleArchive, DeclaredSizesPastTheLimitsAreRefusedBeforeAnythingIsRead) {
    struct Case {
        const char* label;
        int entries;
        uint32_t claimedSize;
        bool opens;
        const char* error;
    };
    // One limit is on a single entry and one on the sum. 100 MiB is below the 256 MiB allowed in
    // total but too much for one entry; five times 60 MiB is 300 MiB, too much in total though
    // each entry passes alone.
    const Case cases[] = {
        // A 100-byte entry that claims 100 MiB: the archive opens, the entry is refused.
        {"large entry", 1, 100u << 20, true, "unpacks to 104857600 bytes"},
        // One that claims almost 4 GB: the archive itself is refused.
        {"huge entry", 1, 0xF0000000u, false, "its entries unpack to more than 256 MiB"},
        // Entries each within the limit whose sum is not: the archive is refused.
        {"huge total", 5, 60u << 20, false, "its entries unpack to more than 256 MiB"},
    };
    for (const Case& c : cases) {
        std::vector<BundlePacker::Entry> entries;
        for (int i = 0; i < c.entries; ++i) {
            // The real data is 100 bytes each, so a refusal can only rest on the declared size.
            entries.push_back({"e" + std::to_string(i) + ".txt", text(std::string(100, 'x'))});
        }
        auto archive = BundlePacker::pack(entries);
        ASSERT_TRUE(archive.ok());
        std::vector<uint8_t> bytes = archive.value();
        claimUnpackedSize(bytes, c.claimedSize);

        engine::LogCapture log;
        auto bundle = Bundle::fromBytes("skin", bytes);
        ASSERT_EQ(bundle.ok(), c.opens) << c.label;
        if (!c.opens) {
            EXPECT_NE(bundle.error().find(c.error), std::string::npos) << bundle.error();
            // There is no bundle to load from, so the case ends here.
            continue;
        }
        auto loaded = bundle.value()->loadAsset("e0", AssetKind::RawBytes, {});
        ASSERT_FALSE(loaded.ok()) << c.label;
        EXPECT_NE(loaded.error().find(c.error), std::string::npos) << loaded.error();
        EXPECT_TRUE(log.contains(c.error));
    }
}

TEST(BundleArchive, AFolderOrADeviceIsNotAnArchive) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // /dev/zero never ends, so it has to be recognised by its type: reading it to the end would
    // not return.
    const std::pair<std::filesystem::path, const char*> cases[] = {{folder, "it is a folder"},
                                                                   {"/dev/zero", "it is a device"}};
    for (const auto& [path, error] : cases) {
        auto bundle = Bundle::open("skin", path);
        ASSERT_FALSE(bundle.ok()) << path;
        EXPECT_NE(bundle.error().find(error), std::string::npos) << bundle.error();
    }
}

}  // namespace

namespace {

TEST(BundleArchive, ABundleOpenedFromItsFileHoldsNoArchiveBytesAndStillLoadsLater) {
    testing_support::EngineTestApp app;  // sets up the image decoder
    auto archive = BundlePacker::pack(
        {{"64.png", fixtures::pngBytes(16, 8, 1)}, {"notes.txt", text("skin notes")}});
    ASSERT_TRUE(archive.ok());
    // The process id keeps test runs that go on at the same time from using one file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vornex-bundle-" + std::to_string(::getpid()));
    ASSERT_TRUE(engine::FileBytes::writeAtomically(path, archive.value()).ok());

    auto fromBytes = Bundle::fromBytes("skin", archive.value());
    ASSERT_TRUE(fromBytes.ok()) << fromBytes.error();
    // Opened from bytes, the bundle keeps the whole archive in memory until unload() lets it go.
    EXPECT_EQ(fromBytes.value()->archiveBytesHeld(), archive.value().size());
    fromBytes.value()->unload();
    EXPECT_EQ(fromBytes.value()->archiveBytesHeld(), 0u);

    auto bundle = Bundle::open("skin", path);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    // Opened from a file it holds none of it, and the loads below read what they need from the
    // file.
    EXPECT_EQ(bundle.value()->archiveBytesHeld(), 0u);
    auto image = bundle.value()->loadAsset("64", AssetKind::Texture, {});
    ASSERT_TRUE(image.ok()) << image.error();
    const auto& texture = std::dynamic_pointer_cast<engine::TextureAsset>(image.value())->texture();
    EXPECT_EQ(texture->width(), 16);
    // Four bytes for each pixel: 16 * 8 * 4 = 512.
    EXPECT_EQ(texture->pixels().size(), 16u * 8u * 4u);

    // The cache replaces a stored copy by a rename; the open bundle keeps reading the archive
    // it opened.
    ASSERT_TRUE(engine::FileBytes::writeAtomically(path, text("replaced")).ok());
    // This entry was not read before the replacement, so its text can only come from the old file.
    // A file that is open stays readable after a rename has put another in its place.
    auto later = bundle.value()->loadAsset("notes", AssetKind::RawBytes, {});
    ASSERT_TRUE(later.ok()) << later.error();
    EXPECT_EQ(std::dynamic_pointer_cast<engine::RawBytesAsset>(later.value())->text(),
              "skin notes");
    EXPECT_EQ(bundle.value()->archiveBytesHeld(), 0u);
    std::filesystem::remove(path);
}

TEST(BundleArchive, AnEmptyFileIsAnEmptyArchive) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vornex-empty-" + std::to_string(::getpid()));
    // A file of zero bytes lacks even the end record, so it is refused, whereas a bundle packed
    // from no entries opens.
    ASSERT_TRUE(engine::FileBytes::writeAtomically(path, {}).ok());
    auto bundle = Bundle::open("skin", path);
    ASSERT_FALSE(bundle.ok());
    EXPECT_NE(bundle.error().find("bundle \"skin\": the archive is empty"), std::string::npos)
        << bundle.error();
    std::filesystem::remove(path);
}

}  // namespace
