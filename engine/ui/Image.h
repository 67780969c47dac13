#pragma once

#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class MaterialAsset;

/// Draws a sprite (or a plain rectangle when it has none) tinted and faded by its colour,
/// optionally cut down to a fraction of its width or height.
class Image : public Cloneable<Image, Graphic> {
public:
    /// How the fill amount cuts the image: not at all, along the width or along the height.
    enum class FillMethod { None, Horizontal, Vertical };

    /// The shown sprite, or nullptr for a plain rectangle of the colour.
    const std::shared_ptr<const Sprite>& sprite() const { return m_sprite; }
    void setSprite(std::shared_ptr<const Sprite> sprite) {
        changeShown(m_sprite, std::move(sprite));
    }
    /// Resizes the object's rectangle to the sprite's size in pixels (nothing without one).
    void setNativeSize();

    /// How the fill amount cuts the image.
    FillMethod fillMethod() const { return m_fillMethod; }
    void setFillMethod(FillMethod method) { changeShown(m_fillMethod, method); }
    /// Fill from the far end (right or top) instead of the near end (left or bottom).
    bool fillFromEnd() const { return m_fillFromEnd; }
    void setFillFromEnd(bool fromEnd) { changeShown(m_fillFromEnd, fromEnd); }
    /// The fraction shown when a fill method is set.
    float fillAmount() const { return m_fillAmount; }
    /// Sets the shown fraction, kept within 0 to 1.
    void setFillAmount(float amount);

    /// Whether the sprite keeps its shape, centred in the rectangle.
    bool preserveAspect() const { return m_preserveAspect; }
    void setPreserveAspect(bool preserve) { changeShown(m_preserveAspect, preserve); }

    /// A material that draws the sprite differently (a separate alpha texture), or nullptr.
    const std::shared_ptr<const MaterialAsset>& material() const { return m_material; }
    /// Sets or clears the material.
    void setMaterial(std::shared_ptr<const MaterialAsset> material) {
        changeShown(m_material, std::move(material));
    }

    void describe(const DrawContext& context, DrawList& out) const override;

private:
    std::shared_ptr<const Sprite> m_sprite;
    std::shared_ptr<const MaterialAsset> m_material;
    FillMethod m_fillMethod = FillMethod::None;
    bool m_fillFromEnd = false;
    float m_fillAmount = 1;
    bool m_preserveAspect = false;
};

}  // namespace engine
