/*
 * Draws each tile pixel by pixel into a 32-bit SDL surface, lays the number over it and saves the
 * result as a PNG. Shapes come from a signed distance to a rounded square, which coverage turns
 * into a blend weight, so edges, lip and rim are all smoothed the same way. The number is rendered
 * at falling point sizes until its visible pixels fit, and those pixels, not the font's line box,
 * are what gets centred. create has to succeed first, as it starts SDL_ttf; after that writeTile
 * can be called for the skin's values in any order.
 */
#include "tools/tile_renderer/TileRenderer.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace tile_renderer {

namespace {

// Room kept free between the number's ink and the tile's edge (or rim).
constexpr int kTextPadding = 9 * TileRenderer::kTileSize / TileRenderer::kDesignTileSize;
// The number's ink is never taller than this share of the tile: a lone "2" would otherwise
// swell to fill it and look louder than "2048".
constexpr double kMaxInkHeight = 0.46;
// 80 * 192 / 128 gives 120 points, the size at which the search in fitText starts.
constexpr int kLargestPointSize = 80 * TileRenderer::kTileSize / TileRenderer::kDesignTileSize;
constexpr int kSmallestPointSize = 12;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using Font = std::unique_ptr<TTF_Font, FontDeleter>;

/// Signed distance from a pixel centre to a rounded square inset by `inset` pixels: negative
/// inside, positive outside.
double roundedSquareDistance(double x, double y, double inset, double radius) {
    const double half = TileRenderer::kTileSize / 2.0 - inset;
    const double centre = TileRenderer::kTileSize / 2.0;
    // half - radius is how far the corner circles' centres lie from the tile's centre. With radius
    // 30 and no inset that is 66, so the pixel centre (0.5, 96) has qx 29.5 and distance -0.5,
    // just inside, while (0.5, 0.5) comes to about 11.7, outside the rounded corner.
    const double qx = std::abs(x - centre) - (half - radius);
    const double qy = std::abs(y - centre) - (half - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    const double inside = std::min(std::max(qx, qy), 0.0);
    return outside + inside - radius;
}

/// How much of a pixel a shape at signed distance `distance` covers, for smooth edges.
double coverage(double distance) {
    // The ramp is one pixel wide: distance -0.5 or less gives 1, 0 gives one half, 0.5 or more
    // gives 0.
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

// Linear blend: t = 0 gives a, t = 1 gives b. The subtraction is done in int, so a falling channel
// works too: 200 to 100 at 0.25 gives 175.
Colour mix(Colour a, Colour b, double t) {
    auto channel = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (y - x) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

Colour darker(Colour c, double amount) {
    return mix(c, Colour{0, 0, 0}, amount);
}

/// The bounding box of the pixels with any alpha.
SDL_Rect inkBounds(SDL_Surface* text) {
    // The box starts inverted, so the first inked pixel sets all four sides and right stays -1 if
    // there is none. Pixels are read as uint32_t, so the surface must have a 32-bit format; rows
    // are stepped by pitch because they may be padded.
    int left = text->w, right = -1, top = text->h, bottom = -1;
    const auto* pixels = static_cast<const uint8_t*>(text->pixels);
    for (int y = 0; y < text->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + y * text->pitch);
        for (int x = 0; x < text->w; ++x) {
            uint8_t r, g, b, a;
            SDL_GetRGBA(row[x], text->format, &r, &g, &b, &a);
            if (a != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {0, 0, 0, 0};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

/// `text` drawn at the largest point size whose ink fits a tile with a rim of `rim` pixels.
engine::Result<Surface> fitText(const std::string& fontFile, const std::string& text,
                                Colour textColour, int rim) {
    // With no rim this is 192 - 2 * 13 = 166 pixels, and the height limit is 88.
    const int maxWidth = TileRenderer::kTileSize - 2 * (kTextPadding + rim);  // rim in tile pixels
    const int maxHeight = static_cast<int>(TileRenderer::kTileSize * kMaxInkHeight);
    const SDL_Color colour{textColour.r, textColour.g, textColour.b, 255};
    // Going down from the top makes the first fit the largest among the sizes tried, which are two
    // points apart.
    for (int size = kLargestPointSize; size >= kSmallestPointSize; size -= 2) {
        Font font(TTF_OpenFont(fontFile.c_str(), size));
        if (!font) {
            return engine::Error{"cannot open font " + fontFile + ": " + TTF_GetError()};
        }
        Surface rendered(TTF_RenderUTF8_Blended(font.get(), text.c_str(), colour));
        if (!rendered) {
            return engine::Error{"cannot draw \"" + text + "\": " + TTF_GetError()};
        }
        // inkBounds needs a known 32-bit layout with alpha, whatever format SDL_ttf produced.
        Surface converted(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) {
            return engine::Error{std::string("cannot convert the text: ") + SDL_GetError()};
        }
        const SDL_Rect bounds = inkBounds(converted.get());
        if (bounds.w <= maxWidth && bounds.h <= maxHeight) {
            // The surface is returned uncropped, so the caller has to find the ink bounds again.
            return converted;
        }
    }
    return engine::Error{"\"" + text + "\" does not fit a tile even at " +
                         std::to_string(kSmallestPointSize) + " points"};
}

}  // namespace

engine::Result<std::unique_ptr<TileRenderer>> TileRenderer::create(const SkinStyle& skin,
                                                                   const std::string& fontFile) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        return engine::Error{std::string("SDL_ttf cannot start: ") + TTF_GetError()};
    }
    // Opening the font once here reports an unusable file before any tile is drawn; the probe
    // closes on return.
    Font probe(TTF_OpenFont(fontFile.c_str(), kLargestPointSize));
    if (!probe) {
        return engine::Error{"cannot open font " + fontFile + ": " + TTF_GetError()};
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<TileRenderer>(new TileRenderer(skin, fontFile));
}

TileRenderer::TileRenderer(const SkinStyle& skin, std::string fontFile)
    : m_skin(skin), m_fontFile(std::move(fontFile)) {}

TileRenderer::~TileRenderer() = default;

engine::Status TileRenderer::writeTile(int value, const std::filesystem::path& pngFile) const {
    auto found = m_skin.tiles.find(value);
    if (found == m_skin.tiles.end()) {
        return engine::Error{"skin " + m_skin.name + " has no tile " + std::to_string(value)};
    }
    Surface tile(
        SDL_CreateRGBSurfaceWithFormat(0, kTileSize, kTileSize, 32, SDL_PIXELFORMAT_RGBA32));
    if (!tile) {
        return engine::Error{std::string("cannot make a surface: ") + SDL_GetError()};
    }
    // The shape has to come first: it overwrites every pixel of the surface, whereas the number is
    // blended onto what is there.
    paintShape(tile.get(), found->second);
    if (auto painted = paintNumber(tile.get(), found->second, value); !painted) {
        return painted;
    }
    if (IMG_SavePNG(tile.get(), pngFile.string().c_str()) != 0) {
        return engine::Error{"cannot write " + pngFile.string() + ": " + IMG_GetError()};
    }
    return {};
}

void TileRenderer::paintShape(SDL_Surface* tile, const TileStyle& style) const {
    // The skin gives its sizes in design pixels.
    const double radius = m_skin.cornerRadius * kPixelsPerDesignPixel;
    // Zero without a border colour, which also guards the dereference of style.border below.
    const double rim = style.border ? m_skin.borderWidth * kPixelsPerDesignPixel : 0;
    const double lip = m_skin.lip * kPixelsPerDesignPixel;
    const Colour lipColour = darker(style.fill, 0.22);
    auto* pixels = static_cast<uint8_t*>(tile->pixels);
    for (int y = 0; y < kTileSize; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * tile->pitch);
        for (int x = 0; x < kTileSize; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double outer = coverage(roundedSquareDistance(px, py, 0, radius));
            Colour colour = style.fill;
            if (lip > 0) {
                // The face is the same square lifted by the lip; below it shows the darker side.
                const double face = coverage(roundedSquareDistance(px, py + lip, 0, radius));
                // Sampling at py + lip moves the face up by the lip. With a lip of 12 and radius
                // 30, row 185 in the middle column samples at 197.5, outside the square, and gets
                // the lip colour.
                colour = mix(lipColour, style.fill, face);
            }
            if (rim > 0) {
                // Shrinking the radius by the rim keeps both corner arcs concentric, so the rim is
                // equally wide around the bend; a rim wider than the radius leaves square inner
                // corners. Applied after the lip, the rim also covers the lip's band.
                const double inner =
                    coverage(roundedSquareDistance(px, py, rim, std::max(radius - rim, 0.0)));
                colour = mix(*style.border, colour, inner);
            }
            // Only the outer shape sets alpha; the colour is not multiplied by it, so edge pixels
            // keep their full colour.
            row[x] = SDL_MapRGBA(tile->format, colour.r, colour.g, colour.b,
                                 static_cast<uint8_t>(std::lround(outer * 255)));
        }
    }
}

engine::Status TileRenderer::paintNumber(SDL_Surface* tile, const TileStyle& style,
                                         int value) const {
    // Text is placed on whole pixels, so the rim is rounded here: a border of 1 is 1.5 tile pixels
    // and counts as 2.
    const int rim = style.border
                        ? static_cast<int>(std::lround(m_skin.borderWidth * kPixelsPerDesignPixel))
                        : 0;
    auto text = fitText(m_fontFile, std::to_string(value), style.text, rim);
    if (!text) {
        return engine::Error{text.error()};
    }
    Surface ink = std::move(text).value();
    const SDL_Rect bounds = inkBounds(ink.get());
    // Centre the ink on the face: above the lip, when the skin has one.
    const int faceCentreY =
        (kTileSize - static_cast<int>(std::lround(m_skin.lip * kPixelsPerDesignPixel))) / 2;
    // With a lip of 12 the face centre is at 90, so ink of 100 by 80 pixels lands at x 46, y 50.
    SDL_Rect target{kTileSize / 2 - bounds.w / 2, faceCentreY - bounds.h / 2, bounds.w, bounds.h};
    SDL_Rect source = bounds;
    // Blending keeps the tile visible around and through the smoothed digit edges; a plain copy
    // would write the ink's transparent pixels into the tile.
    SDL_SetSurfaceBlendMode(ink.get(), SDL_BLENDMODE_BLEND);
    if (SDL_BlitSurface(ink.get(), &source, tile, &target) != 0) {
        return engine::Error{std::string("cannot draw the number: ") + SDL_GetError()};
    }
    return {};
}

}  // namespace tile_renderer
