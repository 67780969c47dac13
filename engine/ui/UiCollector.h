#pragma once

#include "engine/render/DrawList.h"
#include "engine/scene/RectLayout.h"

namespace engine {

class Scene;
class SceneObject;

/// Walks the scene's canvases once, resolving layouts on the way, and lists what to draw
/// and what pointers can hit. The renderer and the event dispatcher share it, so a pointer
/// always hits what the player sees.
class UiCollector {
public:
    /// Collects the whole scene for a render area of the given size in pixels.
    static void collect(Scene& scene, int renderWidth, int renderHeight, UiFrame& frame,
                        bool wantCommands = true, bool wantHits = true);
    /// What one branch of the scene draws now, in drawing order, laid out where it stands.
    static void collectBranch(Scene& scene, const SceneObject& branch, int renderWidth,
                              int renderHeight, DrawList& commands);
    /// The topmost hit target under a render pixel, or nullptr.
    static SceneObject* hitTest(const UiFrame& frame, Vec2 pixel);
    /// A render pixel in the units of an object in a scene (its rectangle's space).
    static Vec2 pixelToLocal(const SceneObject& object, Vec2 pixel);
    /// A point in an object's units as a render pixel.
    static Vec2 localToPixel(const SceneObject& object, Vec2 local);
};

}  // namespace engine
