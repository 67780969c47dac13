#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/base/Result.h"
#include "engine/render/ImageBudget.h"

struct SDL_Surface;

namespace engine {

/// PNG images to and from textures in memory.
class ImageCodec {
public:
    /// The side of the largest square image decoded. The game ships tiles of 128 x 128; the
    /// limit leaves room for skins drawn for a 4K screen (a full 3840 x 2160 backdrop fits)
    /// while a decoded image stays within 64 MiB of pixels, whatever a small file claims.
    static constexpr int kMaxSquareSide = 4096;
    /// The most pixels an image may have, in any shape.
    static constexpr uint64_t kMaxPixels = uint64_t(kMaxSquareSide) * kMaxSquareSide;
    /// The most pixels the images decoded from bundles and built-in resources may have
    /// together: as many as one image at the limit, some ten times what the game ships (about
    /// 1.8 million pixels of tiles and pages), or two backdrops for a 4K screen.
    static constexpr uint64_t kMaxPixelsTogether = kMaxPixels;

    /// Decodes a PNG into RGBA pixels. Only PNG is read, whatever other format the bytes may
    /// hold; an image without pixels or with more than kMaxPixels is refused from its header,
    /// before anything is allocated for it. Every failure is an error naming `name`.
    static Result<std::shared_ptr<Texture>> decodePng(std::string name,
                                                      const std::vector<uint8_t>& bytes);
    /// Decodes a PNG as decodePng() does, into a texture that holds the file's bytes rather
    /// than its pixels until they are asked for (when the file is the smaller of the two).
    static Result<std::shared_ptr<Texture>> decodeReleasablePng(std::string name,
                                                                const std::vector<uint8_t>& bytes);
    /// Decodes a PNG as decodeReleasablePng() does, within `budget`: the image holds its share
    /// for its whole life, and one that does not fit is refused from its header, undecoded.
    static Result<std::shared_ptr<Texture>> decodeReleasablePng(std::string name,
                                                                const std::vector<uint8_t>& bytes,
                                                                ImageBudget& budget);
    /// Encodes a texture as a PNG file's bytes.
    static Result<std::vector<uint8_t>> encodePng(const Texture& texture);
    /// Encodes an SDL surface (of any pixel format) as a PNG file's bytes; errors name `name`.
    static Result<std::vector<uint8_t>> encodePng(SDL_Surface& surface, const std::string& name);
    /// Makes .png files in bundles and built-in resources decode through this codec, as
    /// releasable textures, all of them within one budget of `pixelsTogether`.
    static void registerAsAssetDecoder(uint64_t pixelsTogether = kMaxPixelsTogether);
};

}  // namespace engine
