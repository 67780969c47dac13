#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/FileBytes.h"
#include "engine/log/Log.h"
#include "engine/render/FontLocator.h"
#include "engine/render/FontconfigLibrary.h"
#include "support/engine/EngineTestApp.h"

namespace {

namespace fs = std::filesystem;
using engine::FontLocator;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

std::string textOf(const fs::path& file) {
    auto bytes = engine::FileBytes::read(file);
    return bytes ? std::string(bytes.value().begin(), bytes.value().end()) : std::string();
}

void writeText(const fs::path& file, const std::string& text) {
    ASSERT_TRUE(
        engine::FileBytes::writeAtomically(file, std::vector<uint8_t>(text.begin(), text.end()))
            .ok());
}

class FontLocatorTest : public testing::Test {
protected:
    void TearDown() override { FontLocator::resetStatics(); }

    testing_support::TempFolder m_folder;
    const fs::path m_memo = m_folder.path() / "cache" / "fonts.txt";
};

// The answer for "A" is kept in the file: a later run takes it from there, even one naming
// another font than fontconfig would, and the file holds nothing else.
TEST_F(FontLocatorTest, AnswersAreRememberedBetweenRuns) {
    FontLocator::rememberIn(m_memo);
    const auto asked = FontLocator::covering(U"A");
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(textOf(m_memo), "41\t" + asked->string() + "\n");

    const fs::path other = *asked == kDejaVu ? kDroid : kDejaVu;
    writeText(m_memo, "41\t" + other.string() + "\n");
    FontLocator::resetStatics();
    FontLocator::rememberIn(m_memo);
    EXPECT_EQ(FontLocator::covering(U"A"), other);
}

/// Whether fontconfig is mapped into this process at all.
bool fontconfigMapped() {
    void* handle = ::dlopen(engine::FontconfigLibrary::kFileName, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

// fontconfig is mapped only while queries come: a remembered answer needs none, a query loads
// it, and it goes once no query came for the idle time, the next query loading it again with
// the same answer. Nothing else in the program keeps it mapped.
TEST_F(FontLocatorTest, FontconfigIsMappedOnlyWhileQueriesCome) {
    constexpr double kIdle = FontLocator::kIdleSecondsBeforeUnload;
    ASSERT_FALSE(fontconfigMapped());
    fs::create_directories(m_memo.parent_path());
    writeText(m_memo, "41\t" + kDejaVu.string() + "\n");
    FontLocator::rememberIn(m_memo);
    EXPECT_EQ(FontLocator::covering(U"A"), kDejaVu);
    EXPECT_FALSE(fontconfigMapped());

    const auto digit = FontLocator::covering(U"7");
    ASSERT_TRUE(digit.has_value());
    EXPECT_TRUE(FontLocator::fontconfigLoaded());
    // The clock starts at the first look after a query; a query meanwhile starts it again.
    FontLocator::unloadWhenIdle(100);
    FontLocator::unloadWhenIdle(100 + kIdle - 1);
    EXPECT_TRUE(FontLocator::covering(U"8").has_value());
    FontLocator::unloadWhenIdle(100 + kIdle);
    FontLocator::unloadWhenIdle(100 + 2 * kIdle - 1);
    EXPECT_TRUE(fontconfigMapped());
    FontLocator::unloadWhenIdle(100 + 2 * kIdle + 1);
    EXPECT_FALSE(FontLocator::fontconfigLoaded());
    EXPECT_FALSE(fontconfigMapped());

    FontLocator::resetStatics();
    EXPECT_EQ(FontLocator::covering(U"7"), digit);
    EXPECT_TRUE(fontconfigMapped());
}

// A fontconfig that cannot be loaded is one clear error naming it.
TEST(FontconfigLibraryTest, AMissingLibraryIsNamed) {
    const auto opened = engine::FontconfigLibrary::open("libvornex-no-such-fontconfig.so.1");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("cannot load libvornex-no-such-fontconfig.so.1"),
              std::string::npos)
        << opened.error();
}

// A refused font is dropped from the file and never answered again; the characters it stood
// for get fontconfig's next best font.
TEST_F(FontLocatorTest, ARefusedFontIsForgottenAndAskedForAgain) {
    FontLocator::rememberIn(m_memo);
    const auto first = FontLocator::covering(U"A");
    ASSERT_TRUE(first.has_value());
    FontLocator::refuse(*first);
    const auto second = FontLocator::covering(U"A");
    ASSERT_TRUE(second.has_value()) << "this machine has a second font with Latin letters";
    EXPECT_NE(*second, *first);
    EXPECT_EQ(textOf(m_memo), "41\t" + second->string() + "\n");

    // Nor does a remembered line bring it back.
    writeText(m_memo, "41\t" + first->string() + "\n");
    FontLocator::rememberIn(m_memo);
    EXPECT_EQ(FontLocator::covering(U"A"), second);
}

// Whatever stands at the cache's name, the start neither waits for it nor reads it past a
// few kilobytes, and the next answer replaces it with a small regular file. Before, a pipe
// blocked the start in its open for good and a link to /dev/zero was read for 2 GB.
TEST_F(FontLocatorTest, ACacheThatIsNotASmallRegularFileIsReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        {"3 GB of nothing",
         [](const fs::path& file) {
             writeText(file, "");
             fs::resize_file(file, 3ull << 30);
         }},
        {"a line just past the limit",
         [](const fs::path& file) {
             writeText(file, "41\t" + std::string(FontLocator::kMaxRememberedBytes, 'x') + "\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontLocator::resetStatics();
        fs::remove_all(m_memo.parent_path());
        fs::create_directories(m_memo.parent_path());
        c.make(m_memo);
        engine::LogCapture log;
        FontLocator::rememberIn(m_memo);
        EXPECT_TRUE(log.contains("the font cache is not used: cannot read " + m_memo.string()));

        const auto answer = FontLocator::covering(U"A");
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_memo)));
        EXPECT_EQ(textOf(m_memo), "41\t" + answer->string() + "\n");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/zero")) << "the link was replaced, not written";
}

}  // namespace
