#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/assets/Sprite.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class MaterialAsset;
class Texture;

/// The renderer's copies of image textures, made on first use and kept while the image
/// lives. A sprite whose alpha comes from a separate texture (its own, or its material's
/// "_AlphaTex") gets one combined copy. An image is held once: the copy at its own size is
/// made only when it is drawn at that size (or turned, or off whole pixels), and the image's
/// decoded pixels are let go when no copy has been made from them for a while (see
/// Texture::releasePixels).
class TextureCache {
public:
    /// A texture as the renderer draws it.
    struct Entry {
        /// Made when first drawn; nullptr before.
        SDL_Texture* texture = nullptr;
        /// No pixel is even partly transparent, so it can be copied without blending.
        bool opaque = false;
        std::weak_ptr<const Texture> colour;
        std::weak_ptr<const Texture> alpha;
    };

    explicit TextureCache(SDL_Renderer* renderer) : m_renderer(renderer) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    /// The entry for a sprite with its texture, made now if needed; nullptr when it cannot be
    /// made.
    const Entry* get(const Sprite& sprite, const MaterialAsset* material);
    /// Whether no pixel of the sprite's image is even partly transparent, without making its
    /// texture; nullopt when the image cannot be drawn.
    std::optional<bool> opaque(const Sprite& sprite, const MaterialAsset* material);
    /// A copy of a part of the sprite's image resampled to `width` x `height` pixels, made now
    /// if needed: drawn one to one, it costs a plain copy where a scaled one costs several
    /// times more, and it is smoother. nullptr when it cannot be made.
    const Entry* scaled(const Sprite& sprite, const MaterialAsset* material, const SpriteRect& part,
                        int width, int height);
    /// Frees the copies of images that are gone and resampled copies not used for a while or,
    /// longest unused first, past `mostIdleBytes` of copies the last frame did not use (but
    /// the last one used of each part), and lets go of decoded pixels not read for a while.
    void sweep(int64_t mostIdleBytes);
    /// Textures held.
    size_t size() const { return m_entries.size(); }
    /// The pixels of the resampled copies held, in bytes.
    int64_t copyBytes() const;

    /// The largest resampled copy, in pixels; a larger image is scaled as it is drawn.
    static constexpr int64_t kMostScaledPixels = 1024 * 1024;

private:
    struct ScaledKey {
        uint64_t colour, alpha;
        int x, y, partWidth, partHeight, width, height;
        auto operator<=>(const ScaledKey&) const = default;
    };
    struct ScaledEntry {
        Entry entry;
        uint64_t lastUsed = 0;
    };
    struct PixelUse {
        std::weak_ptr<const Texture> texture;
        uint64_t lastUsed = 0;
    };

    /// The entry for a sprite, its opacity known, its texture not necessarily made.
    Entry* entryOf(const Sprite& sprite, const MaterialAsset* material);
    /// Notes that a texture's pixels were read now, so that they are kept a while.
    void notePixelsRead(const std::shared_ptr<const Texture>& texture);
    void sweepScaled(int64_t mostIdleBytes);
    /// A texture of `source` resampled to `width` x `height`; nullptr when it cannot be made.
    SDL_Texture* resampledTexture(SDL_Surface* source, int width, int height);
    void releaseIdlePixels();

    SDL_Renderer* m_renderer;
    std::map<std::pair<uint64_t, uint64_t>, Entry> m_entries;
    std::map<ScaledKey, ScaledEntry> m_scaled;
    std::map<uint64_t, PixelUse> m_pixelsRead;
    uint64_t m_sweeps = 0;
};

}  // namespace engine
