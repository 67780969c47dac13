#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/Result.h"
#include "tools/tile_renderer/SkinStyle.h"

struct SDL_Surface;

namespace tile_renderer {

/// Draws a skin's tiles: a rounded square in the tile's colour, an optional rim or raised
/// lip, and the value centred in the largest size that fits.
class TileRenderer {
public:
    /// A board cell in the design is this many pixels square; the skin's sizes are in these.
    static constexpr int kDesignTileSize = 128;
    /// Tiles are drawn this many pixels square: a board cell on a 1080p screen, so that the
    /// game draws them there one to one and smaller or larger screens from a sharp source.
    static constexpr int kTileSize = 192;
    /// Pixels of the tile image per design pixel.
    static constexpr double kPixelsPerDesignPixel =
        static_cast<double>(kTileSize) / kDesignTileSize;

    /// A renderer for `skin` drawing with the font file `fontFile`.
    static engine::Result<std::unique_ptr<TileRenderer>> create(const SkinStyle& skin,
                                                                const std::string& fontFile);
    ~TileRenderer();
    TileRenderer(const TileRenderer&) = delete;
    TileRenderer& operator=(const TileRenderer&) = delete;

    /// Draws the tile of `value` and writes it as a PNG.
    engine::Status writeTile(int value, const std::filesystem::path& pngFile) const;

private:
    TileRenderer(const SkinStyle& skin, std::string fontFile);

    void paintShape(SDL_Surface* tile, const TileStyle& style) const;
    engine::Status paintNumber(SDL_Surface* tile, const TileStyle& style, int value) const;

    SkinStyle m_skin;
    std::string m_fontFile;
};

}  // namespace tile_renderer
