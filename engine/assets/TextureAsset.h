/*
 * Wraps a shared, read-only Texture as a named Asset; kind() returns the same kKind constant that
 * the class exposes statically, so the tag can be read with or without an instance.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"

namespace engine {

/// A decoded image as a whole texture.
class TextureAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Texture;

    TextureAsset(std::string name, std::shared_ptr<const Texture> texture)
        : Asset(std::move(name)), m_texture(std::move(texture)) {}

    AssetKind kind() const override { return kKind; }
    const std::shared_ptr<const Texture>& texture() const { return m_texture; }

private:
    std::shared_ptr<const Texture> m_texture;
};

}  // namespace engine
