#pragma once

#include <algorithm>
#include <cmath>

#include "engine/base/Vectors.h"

namespace engine {

/// Where the picture of the render size sits inside a window of another size: scaled to fit
/// with its aspect kept, centred, with bars on the two free sides.
struct Letterbox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static Letterbox fit(int renderWidth, int renderHeight, int windowWidth, int windowHeight) {
        if (renderWidth <= 0 || renderHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
            return {0, 0, static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
        }
        const float scale = std::min(static_cast<float>(windowWidth) / renderWidth,
                                     static_cast<float>(windowHeight) / renderHeight);
        const float width = renderWidth * scale;
        const float height = renderHeight * scale;
        return {(windowWidth - width) * 0.5f, (windowHeight - height) * 0.5f, width, height};
    }

    /// A window point in render pixels (outside the picture it lies beyond the edges).
    Vec2 toRender(Vec2 window, int renderWidth, int renderHeight) const {
        if (width <= 0 || height <= 0) {
            return window;
        }
        return {(window.x - x) * renderWidth / width, (window.y - y) * renderHeight / height};
    }
};

}  // namespace engine
