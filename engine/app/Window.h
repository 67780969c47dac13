#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/Result.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

/// The game window with its accelerated renderer, for windowed runs.
class Window {
public:
    static Result<std::unique_ptr<Window>> open(const std::string& title, int width, int height,
                                                bool fullScreen);
    /// Whether a window can be shown at all: the environment names a display (X11 or
    /// Wayland) or asks SDL for a video driver of its own choice. Without either, SDL would
    /// end on its offscreen driver and draw a window that nobody sees.
    static bool displayNamed();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    SDL_Window* handle() const { return m_window; }
    SDL_Renderer* renderer() const { return m_renderer; }
    /// The drawable size in pixels.
    void size(int& width, int& height) const;
    /// Shows an empty frame; used while nothing else draws.
    void presentBlank();
    /// Shows the PNG `file` as the window's icon (title bar, task switcher).
    Status showIcon(const std::filesystem::path& file);
    /// Takes the window off the screen at once; it stays usable until it is destroyed.
    void hide();

private:
    Window(SDL_Window* window, SDL_Renderer* renderer) : m_window(window), m_renderer(renderer) {}
    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
};

}  // namespace engine
