#pragma once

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
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    SDL_Window* handle() const { return m_window; }
    SDL_Renderer* renderer() const { return m_renderer; }
    /// The drawable size in pixels.
    void size(int& width, int& height) const;
    /// Shows an empty frame; used while nothing else draws.
    void presentBlank();
    /// Takes the window off the screen at once; it stays usable until it is destroyed.
    void hide();

private:
    Window(SDL_Window* window, SDL_Renderer* renderer) : m_window(window), m_renderer(renderer) {}
    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
};

}  // namespace engine
