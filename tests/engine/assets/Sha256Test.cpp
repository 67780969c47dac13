/*
 * Checks hex SHA-256 digests of texts in memory and of files against one table of known values.
 * Each text is hashed directly, then written to a temporary file and hashed from there, so both
 * ways must give the same digest. A removed file must give an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Sha256.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::Sha256;

// Published digests: the empty text, one block, two blocks, and a million letters that cross
// the file reader's 64 KiB chunks many times.
struct KnownDigest {
    const char* name;
    std::string text;
    const char* digest;
};

// The two-block text has 56 bytes: with the padding byte and 8 length bytes it no longer fits one
// 64-byte block. The million letters fill 15 whole chunks and part of a 16th.
std::vector<KnownDigest> knownDigests() {
    return {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
}

TEST(Sha256, TextsAndFilesGiveTheirPublishedDigests) {
    const testing_support::TempFolder folder;
    const std::filesystem::path file = folder.path() / "digest-me";
    for (const KnownDigest& known : knownDigests()) {
        EXPECT_EQ(Sha256::hex(known.text), known.digest) << known.name;
        {
            // The inner scope closes the stream, so the whole text is on disk before it is hashed.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << known.text;
        }
        auto ofFile = Sha256::hexOfFile(file);
        ASSERT_TRUE(ofFile.ok()) << known.name << ": " << ofFile.error();
        EXPECT_EQ(ofFile.value(), known.digest) << known.name;
    }
    std::filesystem::remove(file);
    EXPECT_FALSE(Sha256::hexOfFile(file).ok());
}

}  // namespace
