#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/ImageCodec.h"

namespace {

using engine::ImageCodec;
using engine::Texture;

TEST(ImageCodec, PngRoundTripKeepsEveryPixel) {
    std::vector<uint8_t> pixels;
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

TEST(ImageCodec, DamagedImagesAreErrorsNamingTheImage) {
    auto valid = ImageCodec::encodePng(Texture("t", 2, 2, std::vector<uint8_t>(16, 9)));
    ASSERT_TRUE(valid.ok());
    std::vector<uint8_t> truncated(valid.value().begin(), valid.value().begin() + 20);
    const std::vector<std::vector<uint8_t>> damaged = {
        {}, {'n', 'o', 't', ' ', 'p', 'n', 'g'}, truncated};
    for (const auto& bytes : damaged) {
        auto decoded = ImageCodec::decodePng("tile", bytes);
        ASSERT_FALSE(decoded.ok()) << bytes.size();
        EXPECT_EQ(decoded.error().rfind("tile: ", 0), 0u) << decoded.error();
    }
}

}  // namespace
