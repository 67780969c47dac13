#pragma once

#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"

namespace engine {

/// Carries a sprite on a scene object. Sprite carriers ("64@obj") are templates whose own
/// object has one; the sprite loaders take the sprite from it.
class SpriteDisplay : public Cloneable<SpriteDisplay> {
public:
    SpriteDisplay() = default;
    explicit SpriteDisplay(std::shared_ptr<const Sprite> sprite) : m_sprite(std::move(sprite)) {}

    /// The carried sprite, or nullptr when the template named a missing image.
    const std::shared_ptr<const Sprite>& sprite() const { return m_sprite; }
    void setSprite(std::shared_ptr<const Sprite> sprite) { m_sprite = std::move(sprite); }

private:
    std::shared_ptr<const Sprite> m_sprite;
};

}  // namespace engine
