// The font locator of the browser build: a page has no fontconfig, so the fonts come with the
// page, at the paths Debian installs them (which Node's runs of the same build read from the
// machine itself), and a font is chosen by asking it for the characters.

#include "engine/render/FontLocator.h"

#include <SDL_ttf.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace engine {

namespace {

// Sans-serif first for Latin texts, as fontconfig answers on the desktop; the Chinese font
// covers the rest.
constexpr const char* kShippedFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

struct Answers {
    std::mutex lock;
    std::map<std::u32string, std::optional<std::filesystem::path>> known;
    std::set<std::filesystem::path> refused;
};

Answers& answers() {
    static Answers all;
    return all;
}

bool covers(const char* file, std::u32string_view characters) {
    if (TTF_Init() != 0) {
        return false;
    }
    bool all = false;
    if (TTF_Font* font = TTF_OpenFont(file, 12)) {
        all = true;
        for (char32_t point : characters) {
            if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(point)) == 0) {
                all = false;
                break;
            }
        }
        TTF_CloseFont(font);
    }
    TTF_Quit();
    return all;
}

}  // namespace

std::optional<std::filesystem::path> FontLocator::covering(std::u32string_view characters) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    const std::u32string key(characters);
    if (auto known = all.known.find(key); known != all.known.end()) {
        return known->second;
    }
    std::optional<std::filesystem::path> found;
    for (const char* file : kShippedFonts) {
        if (!all.refused.contains(file) && covers(file, characters)) {
            found = file;
            break;
        }
    }
    all.known.emplace(key, found);
    return found;
}

void FontLocator::rememberIn(const std::filesystem::path& /*file*/) {
    // Asking the shipped fonts costs no more than reading a memo would.
}

void FontLocator::unloadWhenIdle(double /*now*/) {
    // The shipped fonts are asked without fontconfig: there is nothing to let go.
}

bool FontLocator::fontconfigLoaded() {
    return false;
}

void FontLocator::refuse(const std::filesystem::path& file) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.refused.insert(file);
    std::erase_if(all.known, [&file](const auto& answer) { return answer.second == file; });
}

void FontLocator::resetStatics() {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.known.clear();
    all.refused.clear();
}

}  // namespace engine
