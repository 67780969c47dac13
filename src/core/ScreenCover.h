#pragma once

#include <string>

#include "engine/base/Vectors.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

/// What the start-up draws on its own, before or without any page template: a full-screen
/// canvas in one colour, with centred texts on it. Built in code so it needs no loaded asset.
class ScreenCover {
public:
    /// A colour from 0xRRGGBB, opaque.
    static engine::Color colour(unsigned rgb);
    /// A new root object `name` covering the screen in `rgb`, drawn at `sortingOrder` among
    /// the canvases and kept across scenes; it takes no pointer events unless told so.
    static engine::SceneObject& cover(engine::Scene& scene, const std::string& name,
                                      int sortingOrder, unsigned rgb);
    /// A child of `parent` centred on it, `size` large, moved by `position`.
    static engine::SceneObject& centredChild(engine::SceneObject& parent, const std::string& name,
                                             engine::Vec2 size, engine::Vec2 position);
    /// A centred line of text that takes no pointer events.
    static engine::SceneObject& centredText(engine::SceneObject& parent, const std::string& name,
                                            const std::string& line, int fontSize, unsigned rgb,
                                            engine::Vec2 size, engine::Vec2 position);
    /// Destroys the root object `name`, if there is one.
    static void remove(engine::Scene& scene, const std::string& name);
};
