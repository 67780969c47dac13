#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <vector>

#include "engine/assets/MaterialAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/log/Log.h"

namespace engine {

TextureCache::~TextureCache() {
    for (auto& [key, entry] : m_entries) {
        SDL_DestroyTexture(entry.texture);
    }
}

const TextureCache::Entry* TextureCache::get(const Sprite& sprite, const MaterialAsset* material) {
    const std::shared_ptr<const Texture>& colour = sprite.texture;
    if (!colour || colour->width() <= 0 || colour->height() <= 0) {
        return nullptr;
    }
    std::shared_ptr<const Texture> alpha = sprite.alphaTexture;
    if (material != nullptr) {
        if (auto bound = material->texture("_AlphaTex")) {
            alpha = bound;
        }
    }
    const std::pair<uint64_t, uint64_t> key{colour->id(), alpha ? alpha->id() : 0};
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        return &found->second;
    }
    const int width = colour->width();
    const int height = colour->height();
    const std::vector<uint8_t>& rgba = colour->pixels();
    if (rgba.size() < static_cast<size_t>(width) * height * 4) {
        Log::error("image " + colour->name() + " has fewer pixels than its size says");
        return nullptr;
    }
    // The drawing surface is ARGB; converting once here keeps every later copy on SDL's
    // fast same-format path.
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            uint32_t a = rgba[i + 3];
            if (alpha && alpha->width() > 0 && alpha->height() > 0) {
                // Split-alpha images keep the alpha in the red channel of their alpha texture.
                const int ax = x * alpha->width() / width;
                const int ay = y * alpha->height() / height;
                a = alpha->pixels()[(static_cast<size_t>(ay) * alpha->width() + ax) * 4];
            }
            opaque = opaque && a == 255;
            argb[static_cast<size_t>(y) * width + x] =
                (a << 24) | (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) {
        Log::error("cannot make a texture for image " + colour->name() + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Entry& entry = m_entries[key];
    entry = {texture, opaque, colour, alpha};
    return &entry;
}

void TextureCache::sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool alphaGone = it->first.second != 0 && it->second.alpha.expired();
        if (it->second.colour.expired() || alphaGone) {
            SDL_DestroyTexture(it->second.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
