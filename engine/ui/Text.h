#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// Draws a UTF-8 text (Chinese included) in its rectangle at a font size in canvas units,
/// aligned as asked and wrapped at the rectangle's width unless wrapping is off.
class Text : public Cloneable<Text, Graphic> {
public:
    /// The largest size glyphs are rasterised at; bigger texts are stretched from it.
    static constexpr int kMaxFontPixels = 256;

    /// The shown text, UTF-8.
    const std::string& text() const { return m_text; }
    void setText(std::string text) { changeShown(m_text, std::move(text)); }
    /// The font size in canvas units.
    int fontSize() const { return m_fontSize; }
    /// Sets the size; sizes below 1 become 1.
    void setFontSize(int size) { changeShown(m_fontSize, size < 1 ? 1 : size); }
    /// Where the text sits in its rectangle.
    TextAlign alignment() const { return m_alignment; }
    void setAlignment(TextAlign alignment) { changeShown(m_alignment, alignment); }
    /// Whether lines break at the rectangle's width (else only at line breaks).
    bool wrap() const { return m_wrap; }
    void setWrap(bool wrap) { changeShown(m_wrap, wrap); }
    /// Whether a line too wide for the rectangle is drawn smaller to fit it, on one line,
    /// instead of breaking or spilling over the edges (a score that grows a digit).
    bool shrinkToFit() const { return m_shrinkToFit; }
    void setShrinkToFit(bool shrink) { changeShown(m_shrinkToFit, shrink); }

    /// Draws a caret before this byte of the text (-1: none); input fields use it.
    void setCaret(int byteOffset) { changeShown(m_caret, byteOffset); }
    /// The caret's byte offset, or -1.
    int caret() const { return m_caret; }

    void describe(const DrawContext& context, DrawList& out) const override;

private:
    std::string m_text;
    int m_fontSize = 28;
    TextAlign m_alignment = TextAlign::UpperLeft;
    bool m_wrap = true;
    bool m_shrinkToFit = false;
    int m_caret = -1;
};

}  // namespace engine
