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
    /// The size the image takes in the layout at its native size, in design pixels; 0 takes
    /// `rect`'s. An image drawn from a larger source, to stay sharp on large screens, keeps
    /// the size it was designed at.
    int nativeWidth = 0;
    int nativeHeight = 0;
};

}  // namespace engine
