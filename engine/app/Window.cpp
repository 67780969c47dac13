#include "engine/app/Window.h"

#include <SDL.h>

#include <cstdlib>

namespace engine {

bool Window::displayNamed() {
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    // The system itself is the display there.
    return true;
#else
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("SDL_VIDEODRIVER");
#endif
}

Result<std::unique_ptr<Window>> Window::open(const std::string& title, int width, int height,
                                             bool fullScreen) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (fullScreen) {
        // Desktop full screen keeps the display's own mode.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The window is made as large as the desktop from the start: without a window manager
        // to carry out the full-screen request it would keep the size asked for, while SDL
        // draws for the whole desktop and the window shows a cropped corner of the picture.
        SDL_Rect desktop;
        if (SDL_GetDisplayBounds(0, &desktop) == 0) {
            x = desktop.x;
            y = desktop.y;
            width = desktop.w;
            height = desktop.h;
        }
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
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
