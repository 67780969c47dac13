#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/base/Vectors.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Weak.h"

namespace engine {

class MaterialAsset;
class SceneObject;

/// Where a text sits inside its rectangle.
enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A rectangle in render pixels (origin top left, y downward), turned about its centre.
struct PixelQuad {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    /// Clockwise, in degrees.
    float angle = 0;
    bool flipVertical = false;
};

/// A clip rectangle in whole render pixels; an unclipped command has `enabled` false.
struct PixelClip {
    bool enabled = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelClip&, const PixelClip&) = default;
};

/// One thing to draw, as the widgets describe it; the renderer turns it into pixels.
struct DrawCommand {
    enum class Kind { Solid, Sprite, Text };
    Kind kind = Kind::Solid;
    PixelQuad quad;
    PixelClip clip;
    /// The final colour with straight alpha.
    Color color;

    // Sprites: the image and the part of its texture to show (a fill cuts it down).
    std::shared_ptr<const Sprite> sprite;
    SpriteRect source;
    std::shared_ptr<const MaterialAsset> material;

    // Texts: the run, its font size in pixels, the texture scale that the transform adds on
    // top of the canvas scale, the wrap width in font pixels (0: only at line breaks).
    std::string text;
    int fontPixels = 0;
    float textScale = 1;
    int wrapPixels = 0;
    /// Drawn smaller, on one line, where the run is wider than the quad.
    bool shrinkToFit = false;
    TextAlign align = TextAlign::UpperLeft;
    /// A byte offset into `text` where a caret is drawn, or -1.
    int caret = -1;
};

/// The commands of one frame in drawing order.
using DrawList = std::vector<DrawCommand>;

/// A graphic that pointers can hit, as drawn this frame.
struct HitTarget {
    Weak<SceneObject> object;
    /// The map from render pixels into the object's units.
    Affine2 fromPixels;
    Rect rect;
    PixelClip clip;
};

/// What the UI of a scene looks like right now: draw commands and hit targets, both in
/// drawing order (canvases by sorting order, then tree order, parents before children).
struct UiFrame {
    DrawList commands;
    std::vector<HitTarget> hits;
    Color background{0, 0, 0, 1};
};

}  // namespace engine
