#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TextCache.h"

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

}  // namespace
