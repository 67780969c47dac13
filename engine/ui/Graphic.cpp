/*
 * Multiplies colour by tint and turns a rectangle under an affine map into a pixel quad.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

namespace engine {

Color Graphic::finalColor() const {
    return {m_color.r * m_tint.r, m_color.g * m_tint.g, m_color.b * m_tint.b, m_color.a * m_tint.a};
}

PixelQuad Graphic::quadFor(const Affine2& toPixels, const Rect& rect) {
    const Vec2 center = toPixels.apply(rect.center());
    const float scaleX = std::hypot(toPixels.a, toPixels.b);
    const float scaleY = std::hypot(toPixels.c, toPixels.d);
    PixelQuad quad;
    quad.width = rect.width * scaleX;
    quad.height = rect.height * scaleY;
    // The quad is stored unrotated around the mapped centre: a 100 by 40 pixel quad centred on
    // (200, 100) gets x 150 and y 80, and the angle turns it.
    quad.x = center.x - quad.width * 0.5f;
    quad.y = center.y - quad.height * 0.5f;
    quad.angle = std::atan2(toPixels.b, toPixels.a) * 180.0f / 3.14159265358979f;
    if (std::fabs(quad.angle) < 1e-4f) {
        quad.angle = 0;
    }
    // Pixels grow downward, so an unmirrored map has a negative determinant.
    quad.flipVertical = toPixels.a * toPixels.d - toPixels.b * toPixels.c > 0;
    return quad;
}

}  // namespace engine
