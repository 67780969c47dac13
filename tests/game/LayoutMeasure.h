#pragma once

// Rectangles of laid-out objects as the screen shows them, for the layout tests.

#include <algorithm>
#include <cmath>

#include "engine/scene/RectLayout.h"
#include "engine/scene/SceneObject.h"

namespace layout_measure {

/// The object's rectangle in render pixels, its canvas's scale included (y grows upward,
/// origin at the centre of the screen). An object without a layout gives an empty rectangle.
inline engine::Rect pixelRect(const engine::SceneObject& object) {
    const auto* layout = object.getComponent<engine::RectLayout>();
    if (layout == nullptr) {
        return {};
    }
    const engine::Rect local = layout->rect();
    const engine::Affine2 toWorld = layout->localToWorld();
    const engine::Vec2 low = toWorld.apply({local.x, local.y});
    const engine::Vec2 high = toWorld.apply({local.x + local.width, local.y + local.height});
    return {std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
            std::abs(high.y - low.y)};
}

/// Whether `inner` lies inside a screen of `width` x `height` pixels centred on the origin.
inline bool onScreen(const engine::Rect& inner, int width, int height) {
    const float slack = 0.5f;
    return inner.x >= -width / 2.0f - slack && inner.y >= -height / 2.0f - slack &&
           inner.x + inner.width <= width / 2.0f + slack &&
           inner.y + inner.height <= height / 2.0f + slack;
}

inline bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace layout_measure
