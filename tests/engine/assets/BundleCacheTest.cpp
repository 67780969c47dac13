/*
 * Checks a disk cache that keeps one copy of a bundle for each URL and hands it out only while its
 * content has the hash asked for. The tests store bytes under a URL and a hash, look them up
 * again, and in between damage, grow or replace the file to see that find() drops it. Others pass
 * URLs and hashes that look like paths and check that files land only below the cache's folder.
 * The last one replaces the measure of free space by a function of its own, to follow a copy from
 * refusal through the pending writes to a later retry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/BundleCache.h"
#include "engine/assets/Sha256.h"
#include "fixtures/assets/BundleFixture.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::BundleCache;
using engine::Sha256;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

/// Every file below `root`, as paths relative to it.
std::vector<std::string> filesBelow(const std::filesystem::path& root) {
    // The iterator throws when root does not exist, so a caller that is not sure of the folder has
    // to check it first.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    return files;
}

class BundleCacheTest : public testing::Test {
protected:
    testing_support::TempFolder folder;
    // A subfolder that the fixture does not create, so that a test can see both whether the cache
    // made it and whether anything appeared beside it.
    std::filesystem::path cacheFolder = folder.path() / "cache";
    BundleCache cache{cacheFolder};
    // Both versions are 19 bytes long, so their size cannot tell them apart, only their content.
    std::vector<uint8_t> version1 = bytesOf("archive version one");
    std::vector<uint8_t> version2 = bytesOf("archive version two");
    // Serves as a key only: the bytes are passed to store() next to it.
    std::string url = "file:///data/StreamingAssets/gameui";
};

TEST_F(BundleCacheTest, StoresAVersionAndFindsItByUrlAndHash) {
    EXPECT_FALSE(cache.find(url, Sha256::hex(version1)));
    auto stored = cache.store(url, Sha256::hex(version1), version1);
    ASSERT_TRUE(stored.ok()) << stored.error();
    auto found = cache.find(url, Sha256::hex(version1));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, stored.value());
    EXPECT_FALSE(cache.find(url, Sha256::hex(version2)));
    // The right hash under another URL is a miss: both have to match.
    EXPECT_FALSE(cache.find(url + "x", Sha256::hex(version1)));
    // Hashes are compared without regard to case.
    std::string upper = Sha256::hex(version1);
    for (char& c : upper) {
        // toupper is defined only for values that fit an unsigned char, hence the inner cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(cache.find(url, upper));
}

TEST_F(BundleCacheTest, ANewVersionReplacesTheOldOne) {
    ASSERT_TRUE(cache.store(url, Sha256::hex(version1), version1).ok());
    ASSERT_TRUE(cache.store(url, Sha256::hex(version2), version2).ok());
    EXPECT_FALSE(cache.find(url, Sha256::hex(version1)));
    EXPECT_TRUE(cache.find(url, Sha256::hex(version2)));
    // One file means that the old version is gone and that no temporary file was left behind.
    EXPECT_EQ(filesBelow(cacheFolder).size(), 1u);
}

TEST_F(BundleCacheTest, AHashMismatchStoresNothing) {
    // The hash of one version with the bytes of the other.
    auto stored = cache.store(url, Sha256::hex(version2), version1);
    ASSERT_FALSE(stored.ok());
    EXPECT_NE(stored.error().find("content hash mismatch"), std::string::npos) << stored.error();
    // A refused store may or may not have made the folder; the exists() check comes first because
    // filesBelow() throws without one.
    EXPECT_FALSE(std::filesystem::exists(cacheFolder) && !filesBelow(cacheFolder).empty());
}

TEST_F(BundleCacheTest, ACopyDamagedOnDiskCountsAsAbsent) {
    auto stored = cache.store(url, Sha256::hex(version1), version1);
    ASSERT_TRUE(stored.ok());
    // The file keeps its path, so only reading its content can show that it no longer fits the
    // hash.
    fixtures::writeText(stored.value(), "flipped bits");
    EXPECT_FALSE(cache.find(url, Sha256::hex(version1)));
    EXPECT_FALSE(std::filesystem::exists(stored.value()));
}

// A copy larger than any download of it may be is removed before it is hashed: a sparse
// 3 GB copy took 22 s to hash before, and an intact one past the limit was served.
TEST_F(BundleCacheTest, ACopyPastTheSizeLimitIsRemovedUnread) {
    const struct {
        const char* what;
        uintmax_t grownTo;  // 0: the intact copy
        uint64_t limit;
    } cases[] = {
        {"an intact copy one byte past the limit", 0, version1.size() - 1},
        {"3 GB of nothing", 3ull << 30, 1ull << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto stored = cache.store(url, Sha256::hex(version1), version1);
        ASSERT_TRUE(stored.ok()) << stored.error();
        // The limit is inclusive: a copy of exactly that size is served.
        EXPECT_TRUE(cache.find(url, Sha256::hex(version1), version1.size()));
        if (c.grownTo > 0) {
            // The added range is zeros that most file systems do not store, so the 3 GB take
            // hardly any room.
            std::filesystem::resize_file(stored.value(), c.grownTo);
        }
        EXPECT_FALSE(cache.find(url, Sha256::hex(version1), c.limit));
        // The file is gone, so the next case stores its copy afresh.
        EXPECT_FALSE(std::filesystem::exists(stored.value()));
    }
}

TEST_F(BundleCacheTest, NoUrlOrHashLeadsOutsideItsFolder) {
    // Besides the climbing and absolute paths, 5000 slashes make a URL longer than a file path may
    // usually be. These URLs are not refused but must work as keys like others.
    const std::vector<std::string> hostileUrls = {"file:///../../../../tmp/evil", "../../outside",
                                                  "/etc/passwd", "a/../../b",
                                                  std::string(5000, '/')};
    for (const std::string& hostile : hostileUrls) {
        ASSERT_TRUE(cache.store(hostile, Sha256::hex(version1), version1).ok()) << hostile;
        EXPECT_TRUE(cache.find(hostile, Sha256::hex(version1))) << hostile;
    }
    // Hashes, unlike URLs, are refused: one that is a path, one of the right length without hex
    // digits, and an empty one.
    for (const std::string& badHash :
         {std::string("../../../evil"), std::string(64, 'z'), std::string()}) {
        auto stored = cache.store(url, badHash, version1);
        ASSERT_FALSE(stored.ok()) << badHash;
        EXPECT_FALSE(cache.find(url, badHash));
    }
    // Everything written lies inside the cache's own folder.
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        top.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(top, std::vector<std::string>{"cache"});
    for (const std::string& file : filesBelow(cacheFolder)) {
        // rfind with position 0 matches only at the start, so this asks for a prefix.
        EXPECT_EQ(file.rfind("bundles/v1/", 0), 0u) << file;
    }
}

// The disk's last space is left to the settings: a copy that would take it is not written, and
// is tried again (with the room measured again) on a later fetch.
TEST_F(BundleCacheTest, ACopyIsWrittenOnlyWhileTheDiskKeepsItsMarginFree) {
    const uint64_t size = version1.size();
    // The room needed is the copy plus the margin, so 19 + kKeptFreeBytes is just enough and one
    // byte less is not. An unknown amount of free space does not hold the copy back.
    const struct {
        const char* name;
        std::optional<uint64_t> free;
        bool copied;
    } cases[] = {
        {"plenty", 1ull << 40, true},
        {"exactlyTheCopyAndTheMargin", size + BundleCache::kKeptFreeBytes, true},
        {"oneByteShort", size + BundleCache::kKeptFreeBytes - 1, false},
        {"full", 0, false},
        {"unknown", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder disk;
        std::optional<uint64_t> free = c.free;
        std::vector<std::filesystem::path> asked;
        // Captures free by reference, so that changing the variable further down changes what the
        // cache measures next.
        BundleCache fake(disk.path(), [&](const std::filesystem::path& folder) {
            asked.push_back(folder);
            return free;
        });
        auto stored = fake.store(url, Sha256::hex(version1), version1);
        EXPECT_EQ(stored.ok(), c.copied) << (stored.ok() ? "" : stored.error());
        EXPECT_EQ(filesBelow(disk.path()).size(), c.copied ? 1u : 0u);
        // The space is measured once for a store, and for the cache's own folder.
        EXPECT_EQ(asked, std::vector<std::filesystem::path>{fake.folder()});
        if (c.copied) {
            continue;
        }
        ASSERT_FALSE(stored.ok());
        EXPECT_NE(stored.error().find("the disk is nearly full"), std::string::npos)
            << stored.error();
        EXPECT_EQ(fake.pendingWrites(), 1u);
        // The space is still short, so this retry must write nothing and yet keep the copy
        // waiting, or the second retry would have nothing to write.
        fake.retryPendingWrites();
        EXPECT_EQ(filesBelow(disk.path()).size(), 0u) << "the retry took the margin";
        free = 1ull << 40;
        fake.retryPendingWrites();
        EXPECT_TRUE(fake.find(url, Sha256::hex(version1))) << "room came back, no copy followed";
    }
}

}  // namespace
