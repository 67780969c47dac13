/*
 * Makes a sprite whose rectangle spans its texture; without a texture the rectangle stays zero by
 * zero.
 */
#include "engine/assets/SpriteAsset.h"

namespace engine {

std::shared_ptr<const Sprite> SpriteAsset::wholeTexture(std::string name,
                                                        std::shared_ptr<const Texture> texture) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    if (texture) {
        // The size is read before the pointer is moved into the sprite.
        sprite->rect = {0, 0, texture->width(), texture->height()};
    }
    sprite->texture = std::move(texture);
    return sprite;
}

}  // namespace engine
