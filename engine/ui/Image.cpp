/*
 * Turns a sprite, or a plain coloured rectangle, into at most one draw command per call.
 * describe() narrows two rectangles side by side, the area in object units and the source in
 * texture pixels: first for the aspect ratio, then for the fill. They must be cut by the same
 * fraction, or the sprite would stretch instead of being revealed.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"

namespace engine {

void Image::setNativeSize() {
    if (!m_sprite || !attached()) {
        return;
    }
    auto* layout = sceneObject().getComponent<RectLayout>();
    if (layout == nullptr) {
        layout = &sceneObject().addComponent<RectLayout>();
    }
    // The native size counts only when both sides are positive; otherwise the sprite's rectangle
    // in its texture gives the size.
    const bool sized = m_sprite->nativeWidth > 0 && m_sprite->nativeHeight > 0;
    layout->setSize({static_cast<float>(sized ? m_sprite->nativeWidth : m_sprite->rect.width),
                     static_cast<float>(sized ? m_sprite->nativeHeight : m_sprite->rect.height)});
}

void Image::setFillAmount(float amount) {
    changeShown(m_fillAmount, std::clamp(amount, 0.0f, 1.0f));
}

void Image::describe(const DrawContext& context, DrawList& out) const {
    const Color color = finalColor();
    if (color.a <= 0) {
        return;
    }
    Rect area = context.rect;
    SpriteRect source = m_sprite ? m_sprite->rect : SpriteRect{};
    if (m_sprite && m_preserveAspect && source.width > 0 && source.height > 0) {
        const float aspect = static_cast<float>(source.width) / static_cast<float>(source.height);
        // The side with room to spare shrinks and is centred. A 200 by 100 sprite has aspect 2; in
        // a 100 by 100 area the height becomes 50 and y moves up by 25.
        if (area.width / std::max(area.height, 1e-6f) > aspect) {
            const float width = area.height * aspect;
            area.x += (area.width - width) * 0.5f;
            area.width = width;
        } else {
            const float height = area.width / aspect;
            area.y += (area.height - height) * 0.5f;
            area.height = height;
        }
    }
    if (m_fillMethod == FillMethod::Horizontal) {
        const float shown = area.width * m_fillAmount;
        // The source is cut in whole texels: 200 wide at 0.25 shows 50, and filling from the end
        // starts them 150 further right.
        const int sourceShown = static_cast<int>(std::lround(source.width * m_fillAmount));
        if (m_fillFromEnd) {
            area.x += area.width - shown;
            source.x += source.width - sourceShown;
        }
        area.width = shown;
        source.width = sourceShown;
    } else if (m_fillMethod == FillMethod::Vertical) {
        const float shown = area.height * m_fillAmount;
        const int sourceShown = static_cast<int>(std::lround(source.height * m_fillAmount));
        // Texture rows run downward while UI y runs upward: the bottom of the image is the
        // end of the texture's rows.
        if (m_fillFromEnd) {
            area.y += area.height - shown;
        } else {
            source.y += source.height - sourceShown;
        }
        area.height = shown;
        source.height = sourceShown;
    }
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    DrawCommand command;
    command.kind =
        m_sprite && m_sprite->texture ? DrawCommand::Kind::Sprite : DrawCommand::Kind::Solid;
    command.quad = quadFor(context.toPixels, area);
    command.clip = context.clip;
    command.color = color;
    if (command.kind == DrawCommand::Kind::Sprite) {
        // Rounding can leave no texels while the area still has width: 10 texels at 0.04 round to
        // 0. Such a sliver is not drawn.
        if (source.width <= 0 || source.height <= 0) {
            return;
        }
        command.sprite = m_sprite;
        command.source = source;
        command.material = m_material;
    }
    out.push_back(std::move(command));
}

}  // namespace engine
