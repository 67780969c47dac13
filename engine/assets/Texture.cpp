#include "engine/assets/Texture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : m_name(std::move(name)),
      m_width(width),
      m_height(height),
      m_pixels(std::move(rgba)),
      m_id(g_nextTextureId++) {}

}  // namespace engine
