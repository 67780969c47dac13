#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/assets/MaterialAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/log/Log.h"

namespace engine {

TextureCache::~TextureCache() {
    for (auto& [key, entry] : m_entries) {
        if (entry.texture != nullptr) {
            SDL_DestroyTexture(entry.texture);
        }
    }
    for (auto& [key, copy] : m_scaled) {
        if (copy.entry.texture != nullptr) {
            SDL_DestroyTexture(copy.entry.texture);
        }
    }
}

namespace {

// The alpha texture a sprite is drawn with: its own, or its material's "_AlphaTex".
std::shared_ptr<const Texture> alphaOf(const Sprite& sprite, const MaterialAsset* material) {
    if (material != nullptr) {
        if (auto bound = material->texture("_AlphaTex")) {
            return bound;
        }
    }
    return sprite.alphaTexture;
}

// A part of an image as ARGB pixels, the drawing surface's format, with the alpha from its
// alpha texture when it has one. Empty when the image has fewer pixels than its size says.
std::vector<uint32_t> argbPixels(const Texture& colour, const Texture* alpha, const SDL_Rect& part,
                                 bool& opaque) {
    const int width = colour.width();
    const int height = colour.height();
    const std::vector<uint8_t>& rgba = colour.pixels();
    std::vector<uint32_t> argb;
    if (rgba.size() < static_cast<size_t>(width) * height * 4) {
        return argb;
    }
    argb.resize(static_cast<size_t>(part.w) * part.h);
    opaque = true;
    for (int y = 0; y < part.h; ++y) {
        for (int x = 0; x < part.w; ++x) {
            const int sx = part.x + x;
            const int sy = part.y + y;
            const size_t i = (static_cast<size_t>(sy) * width + sx) * 4;
            uint32_t a = rgba[i + 3];
            if (alpha != nullptr && alpha->width() > 0 && alpha->height() > 0) {
                // Split-alpha images keep the alpha in the red channel of their alpha texture.
                const int ax = sx * alpha->width() / width;
                const int ay = sy * alpha->height() / height;
                a = alpha->pixels()[(static_cast<size_t>(ay) * alpha->width() + ax) * 4];
            }
            opaque = opaque && a == 255;
            argb[static_cast<size_t>(y) * part.w + x] =
                (a << 24) | (uint32_t{rgba[i]} << 16) | (uint32_t{rgba[i + 1]} << 8) | rgba[i + 2];
        }
    }
    return argb;
}

// Whether every pixel of an image is fully opaque, its alpha taken as argbPixels() takes it;
// nullopt when the image has fewer pixels than its size says.
std::optional<bool> allOpaque(const Texture& colour, const Texture* alpha) {
    const size_t count = static_cast<size_t>(colour.width()) * colour.height();
    if (alpha != nullptr && alpha->width() > 0 && alpha->height() > 0) {
        // Every alpha pixel is sampled by some colour pixel only when the alpha texture is no
        // larger; a larger one is read through argbPixels' own sampling.
        if (alpha->width() > colour.width() || alpha->height() > colour.height()) {
            bool opaque = true;
            const std::vector<uint32_t> argb =
                argbPixels(colour, alpha, {0, 0, colour.width(), colour.height()}, opaque);
            return argb.empty() ? std::nullopt : std::optional<bool>(opaque);
        }
        const std::vector<uint8_t>& mask = alpha->pixels();
        if (colour.pixels().size() < count * 4 ||
            mask.size() < static_cast<size_t>(alpha->width()) * alpha->height() * 4) {
            return std::nullopt;
        }
        for (size_t i = 0; i < mask.size(); i += 4) {
            if (mask[i] != 255) {
                return false;
            }
        }
        return true;
    }
    const std::vector<uint8_t>& rgba = colour.pixels();
    if (rgba.size() < count * 4) {
        return std::nullopt;
    }
    for (size_t i = 3; i < count * 4; i += 4) {
        if (rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

}  // namespace

void TextureCache::notePixelsRead(const std::shared_ptr<const Texture>& texture) {
    if (texture && texture->canReleasePixels()) {
        m_pixelsRead[texture->id()] = {texture, m_sweeps};
    }
}

TextureCache::Entry* TextureCache::entryOf(const Sprite& sprite, const MaterialAsset* material) {
    const std::shared_ptr<const Texture>& colour = sprite.texture;
    if (!colour || colour->width() <= 0 || colour->height() <= 0) {
        return nullptr;
    }
    std::shared_ptr<const Texture> alpha = alphaOf(sprite, material);
    const std::pair<uint64_t, uint64_t> key{colour->id(), alpha ? alpha->id() : 0};
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        return &found->second;
    }
    notePixelsRead(colour);
    notePixelsRead(alpha);
    const std::optional<bool> opaque = allOpaque(*colour, alpha.get());
    if (!opaque) {
        Log::error("image " + colour->name() + " has fewer pixels than its size says");
        return nullptr;
    }
    Entry& entry = m_entries[key];
    entry = {nullptr, *opaque, colour, alpha};
    return &entry;
}

std::optional<bool> TextureCache::opaque(const Sprite& sprite, const MaterialAsset* material) {
    const Entry* entry = entryOf(sprite, material);
    return entry != nullptr ? std::optional<bool>(entry->opaque) : std::nullopt;
}

const TextureCache::Entry* TextureCache::get(const Sprite& sprite, const MaterialAsset* material) {
    Entry* entry = entryOf(sprite, material);
    if (entry == nullptr || entry->texture != nullptr) {
        return entry;
    }
    const std::shared_ptr<const Texture>& colour = sprite.texture;
    std::shared_ptr<const Texture> alpha = alphaOf(sprite, material);
    notePixelsRead(colour);
    notePixelsRead(alpha);
    const int width = colour->width();
    const int height = colour->height();
    // The drawing surface is ARGB; converting once here keeps every later copy on SDL's
    // fast same-format path.
    bool opaque = true;
    const std::vector<uint32_t> argb =
        argbPixels(*colour, alpha.get(), {0, 0, width, height}, opaque);
    if (argb.empty()) {
        Log::error("image " + colour->name() + " has fewer pixels than its size says");
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) {
        Log::error("cannot make a texture for image " + colour->name() + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    entry->texture = texture;
    return entry;
}

SDL_Texture* TextureCache::resampledTexture(SDL_Surface* source, int width, int height) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_renderer, &info);
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        // A software texture's pixels are its own surface's: resampled straight into them,
        // the copy is never held twice, which in a pop's frames is the most memory held.
        SDL_Texture* texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STREAMING, width, height);
        SDL_Surface* pixels = nullptr;
        if (texture != nullptr && SDL_LockTextureToSurface(texture, nullptr, &pixels) == 0) {
            const bool stretched = SDL_SoftStretchLinear(source, nullptr, pixels, nullptr) == 0;
            SDL_UnlockTexture(texture);
            if (stretched) {
                return texture;
            }
        }
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        return nullptr;
    }
    SDL_Surface* resampled =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = nullptr;
    if (resampled != nullptr && SDL_SoftStretchLinear(source, nullptr, resampled, nullptr) == 0) {
        texture = SDL_CreateTextureFromSurface(m_renderer, resampled);
    }
    if (resampled != nullptr) {
        SDL_FreeSurface(resampled);
    }
    return texture;
}

const TextureCache::Entry* TextureCache::scaled(const Sprite& sprite, const MaterialAsset* material,
                                                const SpriteRect& part, int width, int height) {
    const std::shared_ptr<const Texture>& colour = sprite.texture;
    if (!colour || width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > kMostScaledPixels) {
        return nullptr;
    }
    const SDL_Rect whole{0, 0, colour->width(), colour->height()};
    const SDL_Rect wanted{part.x, part.y, part.width, part.height};
    SDL_Rect inside{};
    if (SDL_IntersectRect(&whole, &wanted, &inside) == SDL_FALSE ||
        !SDL_RectEquals(&inside, &wanted)) {
        return nullptr;
    }
    std::shared_ptr<const Texture> alpha = alphaOf(sprite, material);
    const ScaledKey key{
        colour->id(), alpha ? alpha->id() : 0, part.x, part.y, part.width, part.height, width,
        height};
    if (auto found = m_scaled.find(key); found != m_scaled.end()) {
        found->second.lastUsed = m_sweeps;
        return found->second.entry.texture != nullptr ? &found->second.entry : nullptr;
    }
    ScaledEntry& made = m_scaled[key];
    made.lastUsed = m_sweeps;
    made.entry.colour = colour;
    made.entry.alpha = alpha;
    notePixelsRead(colour);
    notePixelsRead(alpha);
    bool opaque = true;
    std::vector<uint32_t> argb = argbPixels(*colour, alpha.get(), inside, opaque);
    if (argb.empty()) {
        return nullptr;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        argb.data(), inside.w, inside.h, 32, inside.w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = source != nullptr ? resampledTexture(source, width, height) : nullptr;
    if (source != nullptr) {
        SDL_FreeSurface(source);
    }
    if (texture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    made.entry.texture = texture;
    made.entry.opaque = opaque;
    return &made.entry;
}

int64_t TextureCache::copyBytes() const {
    int64_t total = 0;
    for (const auto& [key, copy] : m_scaled) {
        if (copy.entry.texture != nullptr) {
            total += int64_t{4} * key.width * key.height;
        }
    }
    return total;
}

void TextureCache::sweep(int64_t mostIdleBytes) {
    ++m_sweeps;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool alphaGone = it->first.second != 0 && it->second.alpha.expired();
        if (it->second.colour.expired() || alphaGone) {
            if (it->second.texture != nullptr) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    sweepScaled(mostIdleBytes);
    releaseIdlePixels();
}

namespace {
// Sweeps a read of pixels may stay unused before it is let go.
constexpr uint64_t kIdleSweeps = 2;
// Sweeps a resampled copy may stay unused before it is let go.
constexpr uint64_t kIdleCopySweeps = 180;
}  // namespace

void TextureCache::sweepScaled(int64_t mostIdleBytes) {
    // The part of an image a copy shows, whatever its size.
    const auto partOf = [](const ScaledKey& key) {
        return std::make_tuple(key.colour, key.alpha, key.x, key.y, key.partWidth, key.partHeight);
    };
    std::map<decltype(partOf(ScaledKey{})), uint64_t> lastUseOfPart;
    for (const auto& [key, copy] : m_scaled) {
        uint64_t& last = lastUseOfPart[partOf(key)];
        last = std::max(last, copy.lastUsed);
    }
    const auto release = [&](std::map<ScaledKey, ScaledEntry>::iterator it) {
        if (it->second.entry.texture != nullptr) {
            SDL_DestroyTexture(it->second.entry.texture);
        }
        return m_scaled.erase(it);
    };
    // A copy for a size an animation passes through (a tile's pop) is wanted again by the next
    // such animation, and making it costs many plain copies: such copies stay for a few seconds
    // of drawn frames, the longest unused going first once the unused ones hold more than
    // `mostIdleBytes`. The last one used of each part is the size the image settled at, and
    // making it again would take the image's pixels, which may have been let go: it stays.
    std::vector<std::pair<uint64_t, ScaledKey>> idle;
    int64_t idleBytes = 0;
    for (auto it = m_scaled.begin(); it != m_scaled.end();) {
        const Entry& entry = it->second.entry;
        const bool alphaGone = it->first.alpha != 0 && entry.alpha.expired();
        if (entry.colour.expired() || alphaGone) {
            it = release(it);
            continue;
        }
        const uint64_t unused = m_sweeps - 1 - it->second.lastUsed;
        const bool settled = it->second.lastUsed >= lastUseOfPart[partOf(it->first)];
        if (settled || unused == 0) {
            ++it;
        } else if (unused > kIdleCopySweeps) {
            it = release(it);
        } else {
            idle.emplace_back(it->second.lastUsed, it->first);
            idleBytes += int64_t{4} * it->first.width * it->first.height;
            ++it;
        }
    }
    std::sort(idle.begin(), idle.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lastUsed, key] : idle) {
        if (idleBytes <= mostIdleBytes) {
            break;
        }
        release(m_scaled.find(key));
        idleBytes -= int64_t{4} * key.width * key.height;
    }
}

void TextureCache::releaseIdlePixels() {
    for (auto it = m_pixelsRead.begin(); it != m_pixelsRead.end();) {
        const std::shared_ptr<const Texture> texture = it->second.texture.lock();
        if (!texture) {
            it = m_pixelsRead.erase(it);
        } else if (m_sweeps - it->second.lastUsed > kIdleSweeps) {
            // The copies made from them are all that is drawn now.
            texture->releasePixels();
            it = m_pixelsRead.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
