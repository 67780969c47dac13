#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/FileStream.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::FileStream;

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // 40000 bytes that differ from their neighbours, so a read from a wrong offset shows.
        for (uint32_t i = 0; i < 40000; ++i) {
            m_bytes.push_back(static_cast<char>((i * 7919u) >> 3));
        }
        std::ofstream(m_folder / "font.ttf", std::ios::binary)
            .write(m_bytes.data(), m_bytes.size());
    }
    testing_support::TempFolder m_temp;
    const std::filesystem::path& m_folder = m_temp.path();
    std::vector<char> m_bytes;
};

// Reads as FreeType makes them: a few bytes here and there, runs across the stream's blocks,
// whole tables at once, and reads that run into the end of the file, each after a seek from
// the start, from where the last read ended, or from the end. The same blocks are read again
// later, from its memory of them.
TEST_F(FileStreamTest, ReadsGiveTheFilesBytesWhereverTheyAreAsked) {
    const struct {
        const char* name;
        Sint64 offset;
        int whence;
        size_t size, count;
        Sint64 expectedAt;
        size_t expectedCount;
    } cases[] = {
        {"two bytes at the start", 0, RW_SEEK_SET, 2, 1, 0, 1},
        {"four bytes further on", 10, RW_SEEK_CUR, 4, 1, 12, 1},
        {"across a block boundary", 4090, RW_SEEK_SET, 1, 100, 4090, 100},
        {"a whole table", 5000, RW_SEEK_SET, 1, 20000, 5000, 20000},
        {"records of six bytes", 30001, RW_SEEK_SET, 6, 50, 30001, 50},
        {"back where a block was read", 4095, RW_SEEK_SET, 2, 3, 4095, 3},
        {"past the end, whole records only", -10, RW_SEEK_END, 4, 5, 39990, 2},
        {"a large read past the end", 36000, RW_SEEK_SET, 1, 8000, 36000, 4000},
        {"at the very end", 0, RW_SEEK_END, 1, 16, 40000, 0},
    };
    auto opened = FileStream::open(m_folder / "font.ttf", 1 << 20);
    ASSERT_TRUE(opened.ok()) << opened.error();
    SDL_RWops* stream = opened.value();
    EXPECT_EQ(SDL_RWsize(stream), 40000);
    for (const auto& c : cases) {
        ASSERT_EQ(SDL_RWseek(stream, c.offset, c.whence), c.expectedAt) << c.name;
        std::vector<char> read(c.size * c.count, 0);
        EXPECT_EQ(SDL_RWread(stream, read.data(), c.size, c.count), c.expectedCount) << c.name;
        const size_t bytes = c.size * c.expectedCount;
        read.resize(bytes);
        const auto from = m_bytes.begin() + c.expectedAt;
        EXPECT_TRUE(std::equal(read.begin(), read.end(), from)) << c.name;
        EXPECT_EQ(SDL_RWtell(stream), c.expectedAt + static_cast<Sint64>(std::min<size_t>(
                                                         c.size * c.count, 40000 - c.expectedAt)))
            << c.name;
    }
    EXPECT_EQ(SDL_RWseek(stream, -1, RW_SEEK_SET), -1);
    EXPECT_EQ(SDL_RWwrite(stream, "x", 1, 1), 0u);
    EXPECT_EQ(SDL_RWclose(stream), 0);
}

TEST_F(FileStreamTest, WhatCannotBeReadIsAnErrorNamingIt) {
    for (const auto& file : {m_folder / "missing.ttf", m_folder}) {
        auto opened = FileStream::open(file, 1 << 20);
        ASSERT_FALSE(opened.ok()) << file;
        EXPECT_NE(opened.error().find(file.string()), std::string::npos) << opened.error();
    }
    auto tooLarge = FileStream::open(m_folder / "font.ttf", 1000);
    EXPECT_FALSE(tooLarge.ok());
}

}  // namespace
