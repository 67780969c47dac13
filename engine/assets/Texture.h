#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

/// Decoded image pixels: 8-bit RGBA, rows top to bottom, straight alpha. The renderer makes
/// its own copies from them on first use and caches those by id(). An image that can decode
/// itself again (from its file's bytes, a fraction of the pixels' size) lets its pixels go
/// while the renderer's copies are all that is drawn, so that it is held once; pixels()
/// decodes them again when a copy at a new size, or a new drawing target, needs them.
class Texture {
public:
    /// Makes the pixels anew; an error names the image.
    using PixelSource = std::function<Result<std::vector<uint8_t>>()>;

    /// Pixels held for the texture's whole life.
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba);
    /// Pixels that can be let go and made again by `source`.
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba, PixelSource source);

    const std::string& name() const { return m_name; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The pixels, decoded again now if they were let go; empty (logged once) when that fails.
    const std::vector<uint8_t>& pixels() const;
    /// Unique for the life of the program; caches key on it.
    uint64_t id() const { return m_id; }

    /// Whether the pixels can be let go and made again.
    bool canReleasePixels() const { return static_cast<bool>(m_source); }
    /// Lets the pixels go when they can be made again; a plain texture keeps them.
    void releasePixels() const;
    /// Whether the pixels are in memory now.
    bool holdsPixels() const { return !m_pixels.empty(); }

private:
    std::string m_name;
    int m_width;
    int m_height;
    // The pixels are a cache of what the source makes: letting them go changes nothing that
    // a reader sees, so a shared const texture may do it.
    mutable std::vector<uint8_t> m_pixels;
    mutable bool m_sourceFailed = false;
    PixelSource m_source;
    uint64_t m_id;
};

}  // namespace engine
