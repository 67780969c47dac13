#pragma once

namespace engine {

/// The screen as the game sees it: the current resolution (window or device pixels) and the
/// render resolution that the picture is drawn at and letterboxed from.
class Screen {
public:
    Screen(int width, int height)
        : m_width(width), m_height(height), m_renderWidth(width), m_renderHeight(height) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The window or device changed size.
    void setCurrentResolution(int width, int height) {
        m_width = width;
        m_height = height;
    }

    int renderWidth() const { return m_renderWidth; }
    int renderHeight() const { return m_renderHeight; }
    bool fullScreen() const { return m_fullScreen; }
    /// Sets the size the picture is drawn at. A desktop window keeps its display mode; the
    /// picture is letterboxed into it.
    void setResolution(int width, int height, bool fullScreen) {
        if (width > 0 && height > 0) {
            m_renderWidth = width;
            m_renderHeight = height;
        }
        m_fullScreen = fullScreen;
    }

private:
    int m_width;
    int m_height;
    int m_renderWidth;
    int m_renderHeight;
    bool m_fullScreen = false;
};

}  // namespace engine
