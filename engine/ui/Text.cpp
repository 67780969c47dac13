#include "engine/ui/Text.h"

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
    command.fontPixels = std::max(1, static_cast<int>(std::lround(m_fontSize * canvasScale)));
    const float pixelScaleY = std::hypot(context.toPixels.c, context.toPixels.d);
    command.textScale = pixelScaleY / canvasScale;
    command.wrapPixels =
        m_wrap ? std::max(1, static_cast<int>(std::lround(context.rect.width * canvasScale))) : 0;
    out.push_back(std::move(command));
}

}  // namespace engine
