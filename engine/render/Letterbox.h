#pragma once

#include <algorithm>
#include <cmath>

#include "engine/base/Vectors.h"

namespace engine {

/// Where the picture of the render size sits inside a window of another size: scaled to fit
/// with its aspect kept, centred, with bars on the two free sides. The box lies on whole
/// pixels, and a side that would leave bars thinner than one of the picture's pixels fills the
/// window instead (a 1281 x 720 picture fills a 1920 x 1080 or a 3840 x 2160 screen, where
/// its exact height would leave a dark line a pixel high above and below it), so the picture
/// is drawn at the window's own pixels without a seam.
struct Letterbox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static Letterbox fit(int renderWidth, int renderHeight, int windowWidth, int windowHeight) {
        if (renderWidth <= 0 || renderHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
            return {0, 0, static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
        }
        const double scale = std::min(static_cast<double>(windowWidth) / renderWidth,
                                      static_cast<double>(windowHeight) / renderHeight);
        const double pictureQuantum = std::max(1.0, scale);
        const auto side = [pictureQuantum](double exact, int window) {
            return window - exact < pictureQuantum ? window : static_cast<int>(std::lround(exact));
        };
        const int width = side(renderWidth * scale, windowWidth);
        const int height = side(renderHeight * scale, windowHeight);
        return {static_cast<float>((windowWidth - width) / 2),
                static_cast<float>((windowHeight - height) / 2), static_cast<float>(width),
                static_cast<float>(height)};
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
