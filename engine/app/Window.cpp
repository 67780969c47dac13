#include "engine/app/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/assets/FileBytes.h"
#include "engine/assets/Texture.h"
#include "engine/render/ImageCodec.h"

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

namespace {
/// An icon is a small picture; a larger file is not one.
constexpr uint64_t kMaxIconBytes = 1 << 20;
}  // namespace

Status Window::showIcon(const std::filesystem::path& file) {
    auto bytes = FileBytes::read(file, kMaxIconBytes);
    if (!bytes) {
        return Error{"window icon " + file.string() + ": " + bytes.error()};
    }
    auto image = ImageCodec::decodePng(file.string(), bytes.value());
    if (!image) {
        return Error{"window icon: " + image.error()};
    }
    const Texture& texture = *image.value();
    if (texture.pixels().empty()) {
        return Error{"window icon " + file.string() + ": no pixels"};
    }
    // The pixels stay the texture's: SDL copies them for the window before this returns.
    auto* pixels = const_cast<uint8_t*>(texture.pixels().data());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, texture.width(), texture.height(), 32, texture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return Error{std::string("window icon: ") + SDL_GetError()};
    }
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
    return {};
}

}  // namespace engine
