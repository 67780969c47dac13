#include "engine/assets/Texture.h"

#include <atomic>

#include "engine/log/Log.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : Texture(std::move(name), width, height, std::move(rgba), nullptr) {}

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> rgba,
                 PixelSource source)
    : m_name(std::move(name)),
      m_width(width),
      m_height(height),
      m_pixels(std::move(rgba)),
      m_source(std::move(source)),
      m_id(g_nextTextureId++) {}

const std::vector<uint8_t>& Texture::pixels() const {
    if (m_pixels.empty() && m_source && !m_sourceFailed) {
        auto made = m_source();
        if (made && made.value().size() == static_cast<size_t>(m_width) * m_height * 4) {
            m_pixels = std::move(made.value());
        } else {
            // Decoded once already, so the bytes were sound: this is memory running out or
            // a source that changed. Said once; the image is then not drawn.
            m_sourceFailed = true;
            Log::error("cannot decode the image " + m_name +
                       " again: " + (made ? std::string("its size changed") : made.error()));
        }
    }
    return m_pixels;
}

void Texture::releasePixels() const {
    if (m_source) {
        m_pixels.clear();
        m_pixels.shrink_to_fit();
    }
}

}  // namespace engine
