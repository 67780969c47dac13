#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"

namespace engine {

/// A decoded image as a sprite covering its whole texture.
class SpriteAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Sprite;

    SpriteAsset(std::string name, std::shared_ptr<const Sprite> sprite)
        : Asset(std::move(name)), m_sprite(std::move(sprite)) {}

    AssetKind kind() const override { return kKind; }
    const std::shared_ptr<const Sprite>& sprite() const { return m_sprite; }

    /// A sprite that shows all of `texture`.
    static std::shared_ptr<const Sprite> wholeTexture(std::string name,
                                                      std::shared_ptr<const Texture> texture);

private:
    std::shared_ptr<const Sprite> m_sprite;
};

}  // namespace engine
