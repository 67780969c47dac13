// Images: the PNG files of skin bundles, and whatever else a bundle may hold under an image's
// name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    auto decoded = engine::ImageCodec::decodePng("fuzz", bytes);
    if (!decoded) {
        return 0;
    }
    const engine::Texture& image = *decoded.value();
    const uint64_t pixels = uint64_t(image.width()) * uint64_t(image.height());
    if (image.width() <= 0 || image.height() <= 0 || pixels > engine::ImageCodec::kMaxPixels ||
        image.pixels().size() != pixels * 4) {
        std::abort();
    }
    // What decodes must encode and read back the same; small images only, to keep runs fast.
    if (pixels <= 256 * 256) {
        auto encoded = engine::ImageCodec::encodePng(image);
        if (!encoded) {
            std::abort();
        }
        auto again = engine::ImageCodec::decodePng("again", encoded.value());
        if (!again || again.value()->pixels() != image.pixels()) {
            std::abort();
        }
    }
    return 0;
}
