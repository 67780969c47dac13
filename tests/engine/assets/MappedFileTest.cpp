/*
 * Checks mapping a file into memory: which paths are refused and with what message, and who holds
 * the bytes once a mapping has been moved. The fixture makes a folder for each test,
 * FileBytes::writeAtomically puts the input files there, and MappedFile::map then opens them. A
 * refusal comes back inside the result, so the tests look at ok() before they take value() or
 * error().
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/FileBytes.h"
#include "engine/assets/MappedFile.h"

namespace {

using engine::FileBytes;
using engine::MappedFile;

class MappedFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("vornex-mappedfile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
};

// A pipe without a writer must not hang the caller, and a device must not be mapped.
TEST_F(MappedFileTest, OnlyNonEmptyRegularFilesWithinTheLimitAreMapped) {
    const std::filesystem::path pipe = m_folder / "pipe";
    // mkfifo() fails on a path that already exists, so the folder has to start without a "pipe"
    // entry.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path file = m_folder / "ten";
    ASSERT_TRUE(FileBytes::writeAtomically(file, std::vector<uint8_t>(10, 7)).ok());
    const std::filesystem::path empty = m_folder / "empty";
    ASSERT_TRUE(FileBytes::writeAtomically(empty, {}).ok());

    struct Case {
        std::filesystem::path path;
        uint64_t limit;
        const char* error;  // nullptr: mapped
    };
    // The limit is inclusive: the file of 10 bytes is refused at 9 and mapped at 10. The empty
    // file is refused even without a limit.
    const Case cases[] = {
        {m_folder, FileBytes::kUnlimited, "it is a folder"},
        {pipe, FileBytes::kUnlimited, "it is a pipe"},
        {"/dev/zero", FileBytes::kUnlimited, "it is a device"},
        {m_folder / "missing", FileBytes::kUnlimited, "cannot open"},
        {empty, FileBytes::kUnlimited, "the file is empty"},
        {file, 9, "it holds 10 bytes, more than the 9 allowed"},
        {file, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto mapped = MappedFile::map(c.path, c.limit);
        if (c.error == nullptr) {
            ASSERT_TRUE(mapped.ok()) << mapped.error();
            const auto bytes = mapped.value().bytes();
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                      std::vector<uint8_t>(10, 7));
            continue;
        }
        ASSERT_FALSE(mapped.ok());
        EXPECT_NE(mapped.error().find(c.error), std::string::npos) << mapped.error();
    }
}

// The bytes stay readable after a move, where a moved-from mapping must not unmap them.
TEST_F(MappedFileTest, AMovedMappingKeepsTheBytes) {
    const std::filesystem::path file = m_folder / "three";
    ASSERT_TRUE(FileBytes::writeAtomically(file, {1, 2, 3}).ok());
    auto mapped = MappedFile::map(file, FileBytes::kUnlimited);
    ASSERT_TRUE(mapped.ok()) << mapped.error();
    MappedFile first = std::move(mapped.value());
    // Starting from an empty mapping makes the next line a move assignment, while the line above
    // used the move constructor, so both are covered.
    MappedFile second;
    second = std::move(first);
    // Reading the moved-from object is deliberate: it must show no bytes rather than still point
    // at those second now holds.
    EXPECT_TRUE(first.bytes().empty());
    const auto bytes = second.bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
