#pragma once

#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"
#include "engine/scene/RectLayout.h"

namespace engine {

/// What a graphic needs to know to describe itself for one frame.
struct DrawContext {
    /// The map from the object's units into render pixels (y downward).
    Affine2 toPixels;
    /// The object's rectangle in its own units.
    Rect rect;
    PixelClip clip;
    /// Render pixels per canvas unit.
    float canvasScale = 1;
};

/// Base of everything that draws on a canvas: a colour with alpha, a tint that selectable
/// controls set for their states, and whether pointers can hit it.
class Graphic : public Component {
public:
    /// The colour, straight alpha.
    Color color() const { return m_color; }
    /// Sets the colour; alpha fades the graphic.
    void setColor(Color color) { changeShown(m_color, color); }
    /// The colour a control's state multiplies in (white when no control tints it).
    Color tint() const { return m_tint; }
    void setTint(Color tint) { changeShown(m_tint, tint); }
    /// Whether pointer hit tests see this graphic.
    bool raycastTarget() const { return m_raycastTarget; }
    void setRaycastTarget(bool enabled) { m_raycastTarget = enabled; }

    /// Adds this frame's draw commands.
    virtual void describe(const DrawContext& context, DrawList& out) const = 0;

    /// The colour and tint together.
    Color finalColor() const;
    /// The pixel quad that a rectangle in the object's units covers.
    static PixelQuad quadFor(const Affine2& toPixels, const Rect& rect);

private:
    Color m_color;
    Color m_tint;
    bool m_raycastTarget = true;
};

}  // namespace engine
