#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/FileBytes.h"
#include "engine/log/Log.h"
#include "engine/render/FontLocator.h"
#include "engine/render/TextCache.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::TextAlign;
using engine::TextCache;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// What a run looks like: its size, the widths and line height at its size, and its pixels.
struct Drawn {
    int width = 0;
    int height = 0;
    int measured = 0;
    int lineHeight = 0;
    std::vector<uint32_t> pixels;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

class TextCacheTest : public testing::Test {
protected:
    void SetUp() override {
        m_surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 1024, 256, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_NE(m_surface, nullptr) << SDL_GetError();
        m_renderer.reset(SDL_CreateSoftwareRenderer(m_surface.get()));
        ASSERT_NE(m_renderer, nullptr) << SDL_GetError();
    }

    Drawn draw(TextCache& texts, const std::string& text, int pixels) {
        Drawn drawn;
        const TextCache::Run* run = texts.run(text, pixels, 0, TextAlign::UpperLeft);
        if (run == nullptr) {
            ADD_FAILURE() << "no run for " << text << " at " << pixels;
            return drawn;
        }
        drawn.width = run->width;
        drawn.height = run->height;
        SDL_SetRenderDrawColor(m_renderer.get(), 0, 0, 0, 0);
        SDL_RenderClear(m_renderer.get());
        SDL_SetTextureBlendMode(run->texture, SDL_BLENDMODE_NONE);
        const SDL_Rect area{0, 0, std::min(run->width, 1024), std::min(run->height, 256)};
        SDL_RenderCopy(m_renderer.get(), run->texture, &area, &area);
        for (int y = 0; y < area.h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(m_surface->pixels) + y * m_surface->pitch);
            drawn.pixels.insert(drawn.pixels.end(), row, row + area.w);
        }
        drawn.measured = texts.measure(text, pixels);
        drawn.lineHeight = texts.lineHeight(pixels);
        return drawn;
    }

    std::unique_ptr<SDL_Surface, SurfaceDeleter> m_surface;
    std::unique_ptr<SDL_Renderer, RendererDeleter> m_renderer;
};

// Every size shares the one face of each font: a text at a size, made between texts at other
// sizes (and font checks at yet another), looks exactly as it does from a cache that never
// saw another size. Chinese and Latin characters come from two fonts.
TEST_F(TextCacheTest, TextsAtManySizesLookAsIfEachSizeWereAlone) {
    const std::string text = "最高分 2048 Score";
    const int sizes[] = {14, 36, 20, 64, 36, 14, 20};
    std::vector<Drawn> alone;
    for (const int pixels : sizes) {
        TextCache fresh(m_renderer.get());
        alone.push_back(draw(fresh, text, pixels));
    }
    TextCache shared(m_renderer.get());
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < std::size(sizes); ++i) {
            // The run is made on the first pass and found again on the second.
            const Drawn drawn = draw(shared, text, sizes[i]);
            EXPECT_TRUE(shared.hasFont());
            EXPECT_EQ(drawn.width, alone[i].width) << sizes[i] << " px, pass " << pass;
            EXPECT_EQ(drawn.height, alone[i].height) << sizes[i] << " px, pass " << pass;
            EXPECT_EQ(drawn.measured, alone[i].measured) << sizes[i] << " px, pass " << pass;
            EXPECT_EQ(drawn.lineHeight, alone[i].lineHeight) << sizes[i] << " px, pass " << pass;
            EXPECT_TRUE(drawn.pixels == alone[i].pixels) << sizes[i] << " px, pass " << pass;
        }
    }
    // The sizes differ, so a face left at the wrong size would show above.
    EXPECT_LT(alone[0].height, alone[3].height);
}

std::string textOf(const std::filesystem::path& file) {
    auto bytes = engine::FileBytes::read(file);
    return bytes ? std::string(bytes.value().begin(), bytes.value().end()) : std::string();
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    ASSERT_TRUE(
        engine::FileBytes::writeAtomically(file, std::vector<uint8_t>(text.begin(), text.end()))
            .ok());
}

// The font cache naming a file that is not a usable font for every answer (the game's Chinese
// characters among them): texts are drawn in fontconfig's own font, nothing is reported as a
// font problem, and the cache no longer names the file. Before, the file became the font
// texts asked for: its failure stayed the font problem, and the start-up notice showed at
// every start although the fallback drew every text.
TEST_F(TextCacheTest, ACachedFontThatDoesNotOpenIsDroppedAndFontconfigAskedAgain) {
    testing_support::TempFolder folder;
    const std::filesystem::path memo = folder.path() / "fonts.txt";
    const std::filesystem::path droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"a text file", [](const auto& file) { writeText(file, "not a font at all\n"); }},
        {"a truncated font",
         [&](const auto& file) {
             std::filesystem::copy_file(droid, file);
             std::filesystem::resize_file(file, 4096);
         }},
        {"a 3 GB file",
         [](const auto& file) {
             writeText(file, "");
             std::filesystem::resize_file(file, 3ull << 30);
         }},
    };
    // The answers a start writes, for the characters the cache asks for.
    {
        engine::FontLocator::rememberIn(memo);
        TextCache texts(m_renderer.get());
        ASSERT_NE(texts.run("中文 Score 12", 20, 0, TextAlign::UpperLeft), nullptr);
    }
    const std::string answers = textOf(memo);
    ASSERT_NE(answers, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path bad = folder.path() / "bad.ttf";
        std::filesystem::remove(bad);
        c.make(bad);
        std::istringstream lines(answers);
        std::string edited;
        for (std::string line; std::getline(lines, line);) {
            edited += line.substr(0, line.find('\t')) + "\t" + bad.string() + "\n";
        }
        writeText(memo, edited);
        engine::FontLocator::resetStatics();
        engine::FontLocator::rememberIn(memo);

        engine::LogCapture log;
        TextCache texts(m_renderer.get());
        EXPECT_EQ(texts.fontProblem(), "");
        EXPECT_TRUE(texts.hasFont());
        EXPECT_NE(texts.fontFile(), bad);
        EXPECT_NE(texts.run("中文 Score 12", 20, 0, TextAlign::UpperLeft), nullptr);
        EXPECT_FALSE(log.contains("cannot open the font")) << "no error for a cache's fault";
        EXPECT_TRUE(log.contains("the font " + bad.string() +
                                 " that fontconfig or the font cache named is not used"));
        EXPECT_EQ(textOf(memo).find(bad.string()), std::string::npos) << textOf(memo);
    }
}

// The Chinese font has no digits: the first text that needs a fallback for one asks for every
// printable ASCII character it lacks at once, so the digits and signs a score and its points
// show later in play ask fontconfig nothing, and it stays let go once idle. Before, each new
// digit was a query of its own in some frame of the game.
TEST_F(TextCacheTest, TheFirstLatinFallbackCoversTheDigitsAndSignsToCome) {
    constexpr double kIdle = engine::FontLocator::kIdleSecondsBeforeUnload;
    testing_support::TempFolder folder;
    engine::FontLocator::rememberIn(folder.path() / "fonts.txt");
    TextCache texts(m_renderer.get());
    ASSERT_NE(texts.run("分数 8", 20, 0, TextAlign::UpperLeft), nullptr);
    engine::FontLocator::unloadWhenIdle(0);
    engine::FontLocator::unloadWhenIdle(kIdle + 1);
    ASSERT_FALSE(engine::FontLocator::fontconfigLoaded());
    for (const char* later : {"4096", "+1024", "12/30", "Best: 73,5%"}) {
        const Drawn drawn = draw(texts, later, 20);
        EXPECT_GT(drawn.width, 0) << later;
        EXPECT_FALSE(engine::FontLocator::fontconfigLoaded()) << later << " asked fontconfig";
    }
}

// A wrapped Chinese line never starts with a closing mark nor ends with an opening one: the
// mark takes its neighbour to the next line. Each case wraps at the width of its first
// line as plain breaking would fill it, and must look like the lines written out by hand.
TEST_F(TextCacheTest, WrappedChineseKeepsPunctuationWithItsNeighbour) {
    struct Case {
        const char* text;
        const char* fullFirstLine;  // what fits the wrap width
        const char* lines;          // how the text must break there
    };
    const Case cases[] = {
        {"一二三四。", "一二三四", "一二三\n四。"},
        {"一二三四，五六", "一二三四", "一二三\n四，五六"},
        {"一二三《四》", "一二三《", "一二三\n《四》"},
        {"同意《用户协议》和《隐私政策》。", "同意《用户协议》和《",
         "同意《用户协议》和\n《隐私政策》。"},
        {"一二三四五", "一二三四", "一二三四\n五"},
    };
    TextCache texts(m_renderer.get());
    for (const Case& c : cases) {
        const int wrap = texts.measure(c.fullFirstLine, 24);
        const TextCache::Run* wrapped = texts.run(c.text, 24, wrap, TextAlign::UpperLeft);
        ASSERT_NE(wrapped, nullptr) << c.text;
        const int width = wrapped->width;
        const int height = wrapped->height;
        const TextCache::Run* byHand = texts.run(c.lines, 24, 0, TextAlign::UpperLeft);
        ASSERT_NE(byHand, nullptr) << c.lines;
        EXPECT_EQ(width, byHand->width) << c.text;
        EXPECT_EQ(height, byHand->height) << c.text;
    }
}

}  // namespace
