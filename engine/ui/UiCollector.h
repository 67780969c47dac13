#pragma once

#include <vector>

#include "engine/scene/RectLayout.h"
#include "engine/scene/Weak.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Scene;
class SceneObject;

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

/// Walks the scene's canvases once, resolving layouts on the way, and lists what to draw
/// and what pointers can hit. The renderer and the event dispatcher share it, so a pointer
/// always hits what the player sees.
class UiCollector {
public:
    /// Collects the whole scene for a render area of the given size in pixels.
    static void collect(Scene& scene, int renderWidth, int renderHeight, UiFrame& frame,
                        bool wantCommands = true, bool wantHits = true);
    /// The topmost hit target under a render pixel, or nullptr.
    static SceneObject* hitTest(const UiFrame& frame, Vec2 pixel);
    /// The map from UI world units into render pixels.
    static Affine2 worldToPixels(int renderWidth, int renderHeight);
    /// A render pixel in the units of an object in a scene (its rectangle's space).
    static Vec2 pixelToLocal(const SceneObject& object, Vec2 pixel);
    /// A point in an object's units as a render pixel.
    static Vec2 localToPixel(const SceneObject& object, Vec2 local);
};

}  // namespace engine
