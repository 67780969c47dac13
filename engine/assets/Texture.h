#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Decoded image pixels in memory: 8-bit RGBA, rows top to bottom, straight alpha.
/// The renderer uploads it to the GPU on first use and caches that by id().
class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba);

    const std::string& name() const { return m_name; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    /// Unique for the life of the program; caches key on it.
    uint64_t id() const { return m_id; }

private:
    std::string m_name;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    uint64_t m_id;
};

}  // namespace engine
