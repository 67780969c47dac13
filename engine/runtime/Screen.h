#pragma once

#include <utility>

namespace engine {

/// The screen as the game sees it: the current resolution (window or device pixels) and the
/// render resolution that the picture is drawn at and letterboxed from.
class Screen {
public:
    Screen(int width, int height)
        : m_width(width), m_height(height), m_renderWidth(width), m_renderHeight(height) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The window or device changed size. A turn from wide to upright or back turns the render
    /// resolution with it, so that the picture fills the turned screen instead of being
    /// letterboxed into it and upright layouts take over at once.
    void setCurrentResolution(int width, int height) {
        m_width = width;
        m_height = height;
        if (isUpright(width, height) != isUpright(m_renderWidth, m_renderHeight) &&
            width != height && m_renderWidth != m_renderHeight) {
            std::swap(m_renderWidth, m_renderHeight);
        }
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
    static bool isUpright(int width, int height) { return height > width; }

    int m_width;
    int m_height;
    int m_renderWidth;
    int m_renderHeight;
    bool m_fullScreen = false;
};

}  // namespace engine
