#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/FileBytes.h"

namespace {

using engine::FileBytes;

class FileBytesTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("vornex-filebytes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
};

// Everything that is not a regular file is refused at once: before, a folder threw out of the
// read, a pipe without a writer blocked the caller and a device was read without end.
TEST_F(FileBytesTest, OnlyRegularFilesWithinTheLimitAreRead) {
    const std::filesystem::path pipe = m_folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path file = m_folder / "ten";
    ASSERT_TRUE(FileBytes::writeAtomically(file, std::vector<uint8_t>(10, 7)).ok());

    struct Case {
        std::filesystem::path path;
        uint64_t limit;
        const char* error;  // nullptr: read
    };
    const Case cases[] = {
        {m_folder, FileBytes::kUnlimited, "it is a folder"},
        {pipe, FileBytes::kUnlimited, "it is a pipe"},
        {"/dev/zero", FileBytes::kUnlimited, "it is a device"},
        {m_folder / "missing", FileBytes::kUnlimited, "cannot open"},
        {file, 9, "it holds 10 bytes, more than the 9 allowed"},
        {file, 10, nullptr},
    };
    for (const Case& c : cases) {
        auto bytes = FileBytes::read(c.path, c.limit);
        if (c.error == nullptr) {
            ASSERT_TRUE(bytes.ok()) << bytes.error();
            EXPECT_EQ(bytes.value(), std::vector<uint8_t>(10, 7));
            continue;
        }
        ASSERT_FALSE(bytes.ok()) << c.path;
        EXPECT_NE(bytes.error().find(c.error), std::string::npos) << bytes.error();
    }
}

TEST_F(FileBytesTest, AnAtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    const std::filesystem::path file = m_folder / "settings";
    ASSERT_TRUE(FileBytes::writeAtomically(file, {1, 2, 3}).ok());
    ASSERT_TRUE(FileBytes::writeAtomically(file, {4, 5}).ok());
    EXPECT_EQ(FileBytes::read(file).value(), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);

    // A folder standing where the file should go fails the write and keeps the folder.
    auto blocked = FileBytes::writeAtomically(m_folder, {1});
    ASSERT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error().find("cannot write"), std::string::npos) << blocked.error();
    EXPECT_TRUE(std::filesystem::is_directory(m_folder));
}

}  // namespace
