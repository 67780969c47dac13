#include "engine/app/Window.h"

#include <SDL.h>

namespace engine {

Result<std::unique_ptr<Window>> Window::open(const std::string& title, int width, int height,
                                             bool fullScreen) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullScreen) {
        // Desktop full screen keeps the display's own mode.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) {
        return Error{std::string("cannot open the game window: ") + SDL_GetError()};
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        std::string reason = SDL_GetError();
        SDL_DestroyWindow(window);
        return Error{"cannot create a renderer for the game window: " + reason};
    }
    return std::unique_ptr<Window>(new Window(window, renderer));
}

Window::~Window() {
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
}

void Window::size(int& width, int& height) const {
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
}

void Window::hide() {
    SDL_HideWindow(m_window);
    // Hand the request to the window system now; nothing else talks to it before the end.
    SDL_PumpEvents();
}

void Window::presentBlank() {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderPresent(m_renderer);
}

}  // namespace engine
