#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Text::describe(const DrawContext& context, DrawList& out) const {
    const Color color = finalColor();
    if (color.a <= 0 || (m_text.empty() && m_caret < 0)) {
        return;
    }
    DrawCommand command;
    command.kind = DrawCommand::Kind::Text;
    command.quad = quadFor(context.toPixels, context.rect);
    command.clip = context.clip;
    command.color = color;
    command.text = m_text;
    command.align = m_alignment;
    command.caret = m_caret;
    // Glyphs are rasterised at the canvas scale; the transform's own scale (a pop or a
    // tween) stretches the cached run instead of rasterising it again at every step.
    const float canvasScale = context.canvasScale > 0 ? context.canvasScale : 1;
    const float wanted = std::max(1.0f, m_fontSize * canvasScale);
    // Glyphs past this size are rasterised at it and stretched: a mistyped size must not
    // make the font library build a picture the size of a house.
    const float rasterised = std::min(wanted, static_cast<float>(kMaxFontPixels));
    command.fontPixels = static_cast<int>(std::lround(rasterised));
    const float pixelScaleY = std::hypot(context.toPixels.c, context.toPixels.d);
    command.textScale = pixelScaleY / canvasScale * (wanted / rasterised);
    command.shrinkToFit = m_shrinkToFit;
    command.wrapPixels =
        m_wrap && !m_shrinkToFit
            ? std::max(1, static_cast<int>(std::lround(context.rect.width * canvasScale *
                                                       (rasterised / wanted))))
            : 0;
    out.push_back(std::move(command));
}

}  // namespace engine
