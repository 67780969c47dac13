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

TEST_F(FileBytesTest, AWholeWriteReplacesRegularFilesAndWritesSpecialFilesInPlace) {
    const std::filesystem::path existing = m_folder / "existing";
    ASSERT_TRUE(FileBytes::write(existing, {9, 9, 9, 9}).ok());
    const std::filesystem::path target = m_folder / "target";
    ASSERT_TRUE(FileBytes::write(target, {8}).ok());
    const std::filesystem::path link = m_folder / "link";
    std::filesystem::create_symlink(target, link);
    const struct {
        const char* name;
        std::filesystem::path file;
        std::filesystem::path reads;  // empty: a special file, nothing to read back
    } cases[] = {
        {"a new file", m_folder / "new", m_folder / "new"},
        {"a longer file", existing, existing},
        {"a link to a file", link, target},
        {"/dev/null", "/dev/null", {}},
    };
    for (const auto& c : cases) {
        const engine::Status written = FileBytes::writeWhole(c.file, {1, 2});
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.error();
        if (!c.reads.empty()) {
            EXPECT_EQ(FileBytes::read(c.reads).value(), (std::vector<uint8_t>{1, 2})) << c.name;
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced";
    // The new file, the two written over and the link: no temporary is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 4);

    // A device that takes no bytes fails in place, as it does for write().
    const engine::Status full = FileBytes::writeWhole("/dev/full", {1});
    ASSERT_FALSE(full.ok());
    EXPECT_NE(full.error().find("cannot write /dev/full"), std::string::npos) << full.error();
}

}  // namespace
