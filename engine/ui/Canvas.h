#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Weak.h"
#include "engine/ui/Camera.h"

namespace engine {

/// Groups what draws below it. Canvases draw in sorting order (ties in tree order); a canvas
/// with no canvas above it covers the whole render area, scaled from its reference size.
class Canvas : public Cloneable<Canvas>, public RectRoot {
public:
    /// How the canvas unit relates to render pixels.
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    /// How a screen of another shape than the reference is met when scaling with it.
    enum class ScreenMatch {
        /// Blend the width and height factors by `matchWidthOrHeight`.
        Blend,
        /// The smaller factor: the whole reference area stays in view and the screen's longer
        /// side gets more room (an upright phone shows the landscape layout whole).
        Expand,
    };

    /// Canvases with a higher order draw over those with a lower one.
    int sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int order) { changeShown(m_sortingOrder, order); }
    /// The camera the canvas is drawn for, or empty.
    Weak<Camera> camera() const { return m_camera; }
    /// Binds the canvas to a camera.
    void setCamera(Weak<Camera> camera) { changeShown(m_camera, camera); }

    /// How canvas units relate to render pixels.
    ScaleMode scaleMode() const { return m_scaleMode; }
    void setScaleMode(ScaleMode mode) { changeShown(m_scaleMode, mode); }
    /// The design size the canvas is laid out in (1280 x 720 unless set).
    Vec2 referenceResolution() const { return m_referenceResolution; }
    void setReferenceResolution(Vec2 size);
    /// The design size used instead while the render area is taller than wide; (0, 0), the
    /// default, keeps the reference size in every orientation.
    Vec2 uprightReferenceResolution() const { return m_uprightReference; }
    void setUprightReferenceResolution(Vec2 size);
    /// 0 matches the reference width, 1 its height, values between blend the two.
    float matchWidthOrHeight() const { return m_match; }
    void setMatchWidthOrHeight(float match);
    ScreenMatch screenMatch() const { return m_screenMatch; }
    void setScreenMatch(ScreenMatch match) { changeShown(m_screenMatch, match); }

    /// Render pixels per canvas unit.
    float scaleFactor() const;
    /// Whether this canvas starts a UI tree (no canvas above it).
    bool isRootCanvas() const;

    bool isRootRect() const override { return isRootCanvas(); }
    Rect rootRect() const override;
    Affine2 rootToWorld() const override;
    bool designUpright() const override;

    void remapReferences(const CloneMap& map) override { m_camera = map.remap(m_camera); }

private:
    Vec2 renderSize() const;
    Vec2 referenceInForce() const;

    int m_sortingOrder = 0;
    Weak<Camera> m_camera;
    ScaleMode m_scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 m_referenceResolution{1280, 720};
    Vec2 m_uprightReference{0, 0};
    float m_match = 0.5f;
    ScreenMatch m_screenMatch = ScreenMatch::Blend;
};

}  // namespace engine
