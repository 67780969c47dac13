/*
 * Works out how many render pixels a canvas unit spans and the rectangle a root canvas covers. The
 * render size picks the reference size in force, both give the scale factor, and rootRect and
 * rootToWorld share it, so rectangle times map spans the render area. Nothing is cached here, so
 * each call follows the current screen size.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void Canvas::setReferenceResolution(Vec2 size) {
    // Both sides must stay above zero because scaleFactor divides by them; other sizes leave the
    // old one in place.
    if (size.x > 0 && size.y > 0) {
        changeShown(m_referenceResolution, size);
    }
}

void Canvas::setUprightReferenceResolution(Vec2 size) {
    // Zero is let through here, since a zero side turns the upright design off.
    if (size.x >= 0 && size.y >= 0) {
        changeShown(m_uprightReference, size);
    }
}

bool Canvas::designUpright() const {
    if (m_uprightReference.x <= 0 || m_uprightReference.y <= 0) {
        return false;
    }
    const Vec2 size = renderSize();
    // A square render area counts as not upright.
    return size.y > size.x;
}

Vec2 Canvas::referenceInForce() const {
    return designUpright() ? m_uprightReference : m_referenceResolution;
}

void Canvas::setMatchWidthOrHeight(float match) {
    changeShown(m_match, std::clamp(match, 0.0f, 1.0f));
}

Vec2 Canvas::renderSize() const {
    if (Host* host = this->host()) {
        const Screen& screen = host->screen();
        return {static_cast<float>(screen.renderWidth()),
                static_cast<float>(screen.renderHeight())};
    }
    return m_referenceResolution;
}

float Canvas::scaleFactor() const {
    if (m_scaleMode == ScaleMode::ConstantPixelSize) {
        return 1;
    }
    const Vec2 size = renderSize();
    const Vec2 reference = referenceInForce();
    if (m_screenMatch == ScreenMatch::Expand) {
        // A 720 x 1280 screen with a 1280 x 720 reference gives min(0.5625, 1.78) = 0.5625, so
        // rootRect is 1280 wide and about 2276 high.
        return std::min(size.x / reference.x, size.y / reference.y);
    }
    // Blending in log space keeps the factor symmetric: twice as wide and half as high
    // gives 1 at a match of 0.5.
    const float logWidth = std::log2(size.x / reference.x);
    const float logHeight = std::log2(size.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * m_match);
}

bool Canvas::isRootCanvas() const {
    if (!attached()) {
        return false;
    }
    const SceneObject* parent = sceneObject().parent();
    // The search starts at the parent so that this canvas does not find itself.
    return parent == nullptr || parent->getComponentInParent<Canvas>() == nullptr;
}

Rect Canvas::rootRect() const {
    const Vec2 size = renderSize();
    const float scale = scaleFactor();
    const float width = size.x / scale;
    const float height = size.y / scale;
    return {-width * 0.5f, -height * 0.5f, width, height};
}

Affine2 Canvas::rootToWorld() const {
    const float scale = scaleFactor();
    return {scale, 0, 0, scale, 0, 0};
}

}  // namespace engine
