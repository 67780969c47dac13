#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class MaterialAsset;
class Texture;
struct Sprite;

/// The renderer's copies of image textures, made on first use and kept while the image
/// lives. A sprite whose alpha comes from a separate texture (its own, or its material's
/// "_AlphaTex") gets one combined copy.
class TextureCache {
public:
    /// A texture as the renderer draws it.
    struct Entry {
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

    /// The entry for a sprite, made now if needed; nullptr when it cannot be made.
    const Entry* get(const Sprite& sprite, const MaterialAsset* material);
    /// Frees the copies of images that are gone.
    void sweep();
    /// Textures held.
    size_t size() const { return m_entries.size(); }

private:
    SDL_Renderer* m_renderer;
    std::map<std::pair<uint64_t, uint64_t>, Entry> m_entries;
};

}  // namespace engine
