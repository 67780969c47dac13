#pragma once

#include <memory>
#include <string>

#include "engine/assets/Texture.h"

namespace engine {

/// A named rectangle of a texture, in texture pixels.
struct SpriteRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// An image that image controls draw: a texture and the part of it to show.
struct Sprite {
    std::string name;
    std::shared_ptr<const Texture> texture;
    SpriteRect rect;
    /// A separate alpha texture, for images whose colour and alpha are split apart.
    std::shared_ptr<const Texture> alphaTexture;
};

}  // namespace engine
