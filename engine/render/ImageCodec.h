#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/base/Result.h"

struct SDL_Surface;

namespace engine {

/// PNG images to and from textures in memory.
class ImageCodec {
public:
    /// Decodes a PNG into RGBA pixels; a damaged or non-PNG file is an error naming `name`.
    static Result<std::shared_ptr<Texture>> decodePng(std::string name,
                                                      const std::vector<uint8_t>& bytes);
    /// Encodes a texture as a PNG file's bytes.
    static Result<std::vector<uint8_t>> encodePng(const Texture& texture);
    /// Encodes an SDL surface (of any pixel format) as a PNG file's bytes; errors name `name`.
    static Result<std::vector<uint8_t>> encodePng(SDL_Surface& surface, const std::string& name);
    /// Makes .png files in bundles and built-in resources decode through this codec.
    static void registerAsAssetDecoder();
};

}  // namespace engine
