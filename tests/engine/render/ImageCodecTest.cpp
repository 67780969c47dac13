#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AssetDecoders.h"
#include "engine/assets/TextureAsset.h"
#include "engine/render/ImageCodec.h"

namespace {

using engine::ImageCodec;
using engine::Texture;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Highest byte first, as PNG stores its numbers: 4 becomes 0, 0, 0, 4. The caller makes sure that
// four bytes exist at the position.
void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// The checksum PNG uses for its chunks, worked out bit by bit without a table. 0 - (crc & 1) is
// all ones when the low bit is set and 0 otherwise, so the constant is mixed in only for a set
// bit.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Every byte is 9, four bytes per pixel. The cast makes the product a size_t before it can
// overflow an int. A failed encoding is recorded as a test failure and gives an empty vector.
std::vector<uint8_t> encodedPng(int width, int height) {
    auto encoded = ImageCodec::encodePng(
        Texture("t", width, height, std::vector<uint8_t>(size_t(width) * height * 4, 9)));
    EXPECT_TRUE(encoded.ok());
    return encoded.ok() ? encoded.value() : std::vector<uint8_t>();
}

/// A real PNG whose header claims another size, its checksum mended so that a decoder that
/// trusts the header goes on to allocate for it.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = encodedPng(2, 2);
    // 33 bytes are the 8-byte signature plus the 25-byte header chunk that is patched below.
    if (bytes.size() < 33) {
        return bytes;
    }
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    // The checksum covers the chunk's type and data, 17 bytes from offset 12, so it has to be
    // computed after both sizes are written.
    putBigEndian(bytes, 29, crc32(bytes.data() + 12, 17));
    return bytes;
}

/// A 1x1 BMP: a file header, an info header and one padded row.
std::vector<uint8_t> tinyBmp() {
    // 54 bytes of headers plus one 3-byte pixel padded to 4 make 58. BMP numbers are little-endian
    // and all values here are below 256, so setting the lowest byte of a field is enough.
    std::vector<uint8_t> bytes(58, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes[2] = 58;
    bytes[10] = 54;
    bytes[14] = 40;
    bytes[18] = 1;
    bytes[22] = 1;
    bytes[26] = 1;
    bytes[28] = 24;
    bytes[54] = 0xFF;
    return bytes;
}

/// An XCF header of a given size with nothing after it.
std::vector<uint8_t> xcfHeader(uint8_t width, uint8_t height) {
    // The text has 13 characters; the length of 14 takes in the terminating zero, which is part of
    // the signature.
    std::vector<uint8_t> bytes = bytesOf(std::string("gimp xcf file", 14));
    bytes.insert(bytes.end(), {0, 0, 0, width, 0, 0, 0, height});
    return bytes;
}

TEST(ImageCodec, PngRoundTripKeepsEveryPixel) {
    std::vector<uint8_t> pixels;
    // The first pixel is (0, 255, 7, 0): fully transparent, yet its colour must survive, so
    // neither direction may multiply by alpha or blank such pixels.
    for (int i = 0; i < 6; ++i) {
        pixels.insert(pixels.end(), {uint8_t(i * 40), uint8_t(255 - i), 7, uint8_t(i * 50)});
    }
    auto encoded = ImageCodec::encodePng(Texture("source", 3, 2, pixels));
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    auto decoded = ImageCodec::decodePng("copy", encoded.value());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value()->width(), 3);
    EXPECT_EQ(decoded.value()->height(), 2);
    EXPECT_EQ(decoded.value()->pixels(), pixels);
    EXPECT_EQ(decoded.value()->name(), "copy");
}

TEST(ImageCodec, ImagesThatAreNotUsablePngsAreErrorsNamingTheImage) {
    const std::vector<uint8_t> valid = encodedPng(2, 2);
    // The size cases are built from the codec's own limit, so they follow if it changes.
    const auto side = static_cast<uint32_t>(ImageCodec::kMaxSquareSide);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fragment;
    } cases[] = {
        {"empty", {}, "empty"},
        {"text", bytesOf("not png"), "not a PNG"},
        {"truncated PNG", {valid.begin(), valid.begin() + 20}, "not a PNG"},
        // Other formats that SDL_image would otherwise recognise by their first bytes.
        {"XCF without layers", xcfHeader(0, 4), "not a PNG"},
        {"XCF of 4x4", xcfHeader(4, 4), "not a PNG"},
        {"BMP", tinyBmp(), "not a PNG"},
        {"SVG", bytesOf("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"),
         "not a PNG"},
        {"zero width", pngClaiming(0, 4), "no pixels"},
        {"zero height", pngClaiming(4, 0), "no pixels"},
        {"one row too many", pngClaiming(side, side + 1), "more than"},
        {"16000 x 16000", pngClaiming(16000, 16000), "more than"},
        {"a line longer than the whole allowance", pngClaiming(side * side + 1, 1), "more than"},
    };
    for (const auto& c : cases) {
        auto decoded = ImageCodec::decodePng("tile", c.bytes);
        if (decoded.ok()) {
            ADD_FAILURE() << c.name << " decoded to " << decoded.value()->width() << " x "
                          << decoded.value()->height();
            // A decoded image has no error to look at, so the checks below are skipped for it.
            continue;
        }
        // rfind with position 0 matches only at the start, so the name has to come first.
        EXPECT_EQ(decoded.error().rfind("tile: ", 0), 0u) << c.name << ": " << decoded.error();
        EXPECT_NE(decoded.error().find(c.fragment), std::string::npos)
            << c.name << ": " << decoded.error();
    }
}

TEST(ImageCodec, AnImageAtTheLimitStillDecodes) {
    // A long strip keeps the test small while its pixel count sits exactly at the limit.
    const int side = ImageCodec::kMaxSquareSide;
    // side * 4 by side / 4 is side * side pixels again, as long as side divides by 4. The width is
    // beyond side, so the limit is on the pixel count, not on each side.
    auto decoded = ImageCodec::decodePng("strip", encodedPng(side * 4, side / 4));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value()->width(), side * 4);
    EXPECT_EQ(decoded.value()->height(), side / 4);
}

// Images from bundles and built-in resources share one budget of pixels for as long as they
// live: each within the size limit, many could still add up to seconds of decoding and
// hundreds of megabytes. One that does not fit is refused with an error naming it, and an
// image that goes gives its pixels back.
TEST(ImageCodec, ImagesTogetherStayWithinTheirBudget) {
    ImageCodec::registerAsAssetDecoder(1000);
    const auto decode = [](const std::string& name, std::vector<uint8_t> bytes) {
        return engine::AssetDecoders::decode(name, ".png", std::move(bytes),
                                             engine::AssetKind::Texture, {});
    };
    auto first = decode("first", encodedPng(20, 20));
    auto second = decode("second", encodedPng(20, 20));
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_FALSE(decode("damaged", bytesOf("not a png")).ok());

    auto third = decode("third", encodedPng(20, 20));
    ASSERT_FALSE(third.ok());
    EXPECT_EQ(third.error(),
              "third: the images already loaded hold 800 of the 1000 pixels that all images "
              "may have together, too many to add its 400");
    auto small = decode("small", encodedPng(10, 10));
    ASSERT_TRUE(small.ok()) << "what still fits decodes: " << small.error();
    auto texture = std::dynamic_pointer_cast<engine::TextureAsset>(small.value());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->texture()->width(), 10);

    first.value().reset();
    EXPECT_TRUE(decode("third", encodedPng(20, 20)).ok()) << "the first gave its pixels back";
    ImageCodec::registerAsAssetDecoder();
}

}  // namespace
