#include "engine/render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/assets/AssetDecoders.h"

namespace engine {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL_image writes PNGs only through an SDL_RWops; this one appends to a growing buffer.
size_t appendToBuffer(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    // The vector is borrowed from encodePng() and has to outlive the stream.
    auto* buffer = static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer->insert(buffer->end(), bytes, bytes + size * count);
    // SDL counts items, not bytes; returning the full count reports that everything was written.
    return count;
}

Sint64 bufferStreamSize(SDL_RWops* stream) {
    return static_cast<Sint64>(
        static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1)->size());
}

// The current position equals the buffer's size, because bytes are only ever added at the end.
Sint64 bufferStreamSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    // Only "where am I" is answered: the stream is append-only.
    return offset == 0 && whence == RW_SEEK_CUR ? bufferStreamSize(stream) : -1;
}

size_t readNothing(SDL_RWops* /*stream*/, void* /*data*/, size_t /*size*/, size_t /*count*/) {
    return 0;
}

// Frees the stream alone; the buffer behind it belongs to encodePng(), which still has to return
// it.
int closeBufferStream(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The signature, then the IHDR chunk (length, type, 13 bytes of data, checksum), which a PNG
// must begin with.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 13 + 4;

// Reads four bytes, highest first: 00 00 05 01 gives 5 * 256 + 1 = 1281. The caller makes sure
// that `at + 3` lies inside the bytes. Each byte is widened before shifting, since a byte of 0x80
// or more shifted by 24 would not fit a signed int.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
           (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
}

/// Why the bytes are not a PNG whose size may be decoded, or the empty text. Only the header
/// is read: the decoder allocates for the size it gives, so it is checked first.
std::string refusedHeader(const std::vector<uint8_t>& bytes) {
    // The length test must come first, because the reads after it do no bounds checks. The offsets
    // follow the layout: 8 for the chunk's length, 12 for its type, 16 for the width and 20 for
    // the height.
    if (bytes.size() < kHeaderBytes ||
        std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0 ||
        bigEndianAt(bytes, 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return "not a PNG image (it does not begin with a PNG signature and header)";
    }
    const uint32_t width = bigEndianAt(bytes, 16);
    const uint32_t height = bigEndianAt(bytes, 20);
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0) {
        return "the image has no pixels (" + size + ")";
    }
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass. 4096 x 4096
    // is exactly the limit and is accepted; 4097 x 4096 is refused.
    if (uint64_t(width) * height > ImageCodec::kMaxPixels) {
        return "the image is " + size + " pixels, more than the " +
               std::to_string(ImageCodec::kMaxPixels) + " allowed";
    }
    return {};
}

/// A texture with its share of the image budget, given back when the texture goes.
struct BudgetedTexture {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<const ImageBudget::Share> share;
};

struct DecodedPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Also runs later, when a releasable texture asks for its pixels again, so it depends on nothing
// but its two arguments.
Result<DecodedPixels> decodePixels(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return Error{name + ": empty image file"};
    }
    if (const std::string refused = refusedHeader(bytes); !refused.empty()) {
        return Error{name + ": " + refused};
    }
    // SDL takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        return Error{name + ": the image file is too large"};
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        return Error{name + ": out of memory"};
    }
    // The PNG loader alone: the typed loader still picks other formats by their first bytes.
    SurfacePtr decoded(IMG_LoadPNG_RW(stream));
    // Closed before the result is checked, so the failure path releases the stream as well. The
    // decoded surface has its own pixels and does not need it any more.
    SDL_RWclose(stream);
    if (!decoded) {
        return Error{name + ": not a readable PNG image (" + IMG_GetError() + ")"};
    }
    // The pixel limit was tested on the header's numbers, so it holds for the buffer allocated
    // below only if the decoded image really has that size.
    if (uint32_t(decoded->w) != bigEndianAt(bytes, 16) ||
        uint32_t(decoded->h) != bigEndianAt(bytes, 20)) {
        return Error{name + ": the decoded image does not have the size its header gives"};
    }
    // RGBA32 means the bytes lie in the order R, G, B, A in memory on any byte order, which is
    // what the packed buffer holds.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        return Error{name + ": cannot convert the image to RGBA (" + SDL_GetError() + ")"};
    }
    const int width = rgba->w;
    const int height = rgba->h;
    // The cast comes first so that the whole product is computed as size_t; at the pixel limit it
    // reaches 67,108,864 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    SDL_LockSurface(rgba.get());
    // Copied row by row because a surface's rows may be padded: `pitch` is the distance between
    // rows and can exceed `width * 4`, while the target has no gaps.
    for (int row = 0; row < height; ++row) {
        std::memcpy(
            pixels.data() + static_cast<size_t>(row) * width * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch,
            static_cast<size_t>(width) * 4);
    }
    SDL_UnlockSurface(rgba.get());
    return DecodedPixels{width, height, std::move(pixels)};
}

}  // namespace

Result<std::shared_ptr<Texture>> ImageCodec::decodePng(std::string name,
                                                       const std::vector<uint8_t>& bytes) {
    auto decoded = decodePixels(name, bytes);
    if (!decoded) {
        return Error{decoded.error()};
    }
    DecodedPixels& image = decoded.value();
    // The name is moved only here, after decodePixels() has used it for its error texts.
    return std::make_shared<Texture>(std::move(name), image.width, image.height,
                                     std::move(image.pixels));
}

// Decodes once in full even though the pixels are released again, so a damaged file is reported
// here and not at first use, and the texture knows its size.
Result<std::shared_ptr<Texture>> ImageCodec::decodeReleasablePng(
    std::string name, const std::vector<uint8_t>& bytes) {
    auto decoded = decodePixels(name, bytes);
    if (!decoded) {
        return Error{decoded.error()};
    }
    DecodedPixels& image = decoded.value();
    // Compares the file with its decoded size: a 128 x 128 image has 65,536 bytes of pixels, so a
    // 2,000 byte file is kept in their place, while one of 70,000 bytes is not.
    if (bytes.size() >= image.pixels.size()) {
        // A file no smaller than its pixels gains nothing from being kept instead.
        return std::make_shared<Texture>(std::move(name), image.width, image.height,
                                         std::move(image.pixels));
    }
    // Captures copies of the name and the bytes, since it may run long after the caller's vector
    // is gone and `name` itself is moved away below.
    Texture::PixelSource source = [name, file = bytes]() -> Result<std::vector<uint8_t>> {
        auto again = decodePixels(name, file);
        if (!again) {
            return Error{again.error()};
        }
        return std::move(again.value().pixels);
    };
    auto texture = std::make_shared<Texture>(std::move(name), image.width, image.height,
                                             std::move(image.pixels), std::move(source));
    // Drops the pixels just decoded; from now on the kept file bytes stand in for them.
    texture->releasePixels();
    return texture;
}

Result<std::shared_ptr<Texture>> ImageCodec::decodeReleasablePng(std::string name,
                                                                 const std::vector<uint8_t>& bytes,
                                                                 ImageBudget& budget) {
    if (const std::string refused = refusedHeader(bytes); !refused.empty()) {
        return decodeReleasablePng(std::move(name), bytes);  // the error it gives
    }
    const uint64_t pixels = uint64_t(bigEndianAt(bytes, 16)) * bigEndianAt(bytes, 20);
    auto share = budget.take(name, pixels);
    if (!share) {
        return Error{share.error()};
    }
    auto texture = decodeReleasablePng(std::move(name), bytes);
    if (!texture) {
        return Error{texture.error()};
    }
    // The share goes with the texture: everyone who holds the image holds both.
    auto held = std::make_shared<BudgetedTexture>(
        BudgetedTexture{std::move(texture.value()), std::move(share.value())});
    return std::shared_ptr<Texture>(held, held->texture.get());
}

Result<std::vector<uint8_t>> ImageCodec::encodePng(const Texture& texture) {
    // The surface borrows the pixel memory instead of copying it, and freeing the surface leaves
    // that memory alone. The cast is needed because SDL takes a non-const pointer; encoding only
    // reads through it. Rows are packed, hence a pitch of `width * 4`.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(texture.pixels().data()), texture.width(), texture.height(), 32,
        texture.width() * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        return Error{texture.name() + ": cannot wrap the pixels (" + SDL_GetError() + ")"};
    }
    return encodePng(*surface, texture.name());
}

Result<std::vector<uint8_t>> ImageCodec::encodePng(SDL_Surface& surface, const std::string& name) {
    std::vector<uint8_t> buffer;
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        return Error{name + ": out of memory"};
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &buffer;
    stream->size = bufferStreamSize;
    stream->seek = bufferStreamSeek;
    stream->read = readNothing;
    stream->write = appendToBuffer;
    stream->close = closeBufferStream;
    // The final 1 makes SDL_image close the stream itself, so neither the error path nor the
    // normal one closes it again.
    if (IMG_SavePNG_RW(&surface, stream, 1) != 0) {
        return Error{name + ": cannot encode PNG (" + IMG_GetError() + ")"};
    }
    return buffer;
}

void ImageCodec::registerAsAssetDecoder(uint64_t pixelsTogether) {
    // The decoder owns the budget: each App that registers its decoder starts afresh, and
    // the images it decoded give their shares back to their own budget.
    auto budget = std::make_shared<ImageBudget>(pixelsTogether);
    AssetDecoders::setImageDecoder(
        [budget](const std::string& name, const std::vector<uint8_t>& bytes) {
            return decodeReleasablePng(name, bytes, *budget);
        });
}

}  // namespace engine
