// vornex_icon_renderer: draws the game's icon at the sizes a desktop asks for.
//
//   vornex_icon_renderer ICON.svg OUT_DIR SIZE...
//
// Writes OUT_DIR/SIZExSIZE/apps/vornex.png for every SIZE (the layout of an icon theme, so
// that the folder installs as it is), each drawn from the vector picture at that size rather
// than scaled from another picture. A picture that cannot be read or drawn ends with one line
// on stderr and exit status 1, so the build stops instead of shipping a blank icon.

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int kLargestSide = 1024;

int fail(const std::string& line) {
    std::fprintf(stderr, "vornex_icon_renderer: %s\n", line.c_str());
    return 1;
}

/// A side length in pixels from 16 to kLargestSide, or 0.
int sideFrom(const std::string& text) {
    int side = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    const bool whole = error == std::errc() && end == text.data() + text.size();
    return whole && side >= 16 && side <= kLargestSide ? side : 0;
}

/// Draws `svg` `side` pixels square into the theme folder below `out`.
int drawAt(const fs::path& svg, const fs::path& out, int side) {
    SDL_RWops* source = SDL_RWFromFile(svg.c_str(), "rb");
    if (source == nullptr) {
        return fail("cannot read " + svg.string() + ": " + SDL_GetError());
    }
    SDL_Surface* picture = IMG_LoadSizedSVG_RW(source, side, side);
    SDL_RWclose(source);
    if (picture == nullptr || picture->w != side || picture->h != side) {
        const std::string reason =
            picture == nullptr ? IMG_GetError() : "the picture is not square";
        SDL_FreeSurface(picture);
        return fail("cannot draw " + svg.string() + " at " + std::to_string(side) +
                    " px: " + reason);
    }
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const fs::path folder = out / size / "apps";
    std::error_code failure;
    fs::create_directories(folder, failure);
    const fs::path png = folder / "vornex.png";
    const int saved = failure ? -1 : IMG_SavePNG(picture, png.c_str());
    SDL_FreeSurface(picture);
    if (saved != 0) {
        return fail("cannot write " + png.string());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return fail("usage: vornex_icon_renderer ICON.svg OUT_DIR SIZE...");
    }
    for (int i = 3; i < argc; ++i) {
        const int side = sideFrom(argv[i]);
        if (side == 0) {
            return fail(std::string("a size is a whole number of pixels from 16 to ") +
                        std::to_string(kLargestSide) + ", not " + argv[i]);
        }
        if (const int status = drawAt(argv[1], argv[2], side); status != 0) {
            return status;
        }
    }
    return 0;
}
