// The font locator of the browser build: a page has no fontconfig, so the fonts come with the
// page and a font is chosen by asking it for the characters. The page ships its fonts cut down
// to the characters a player meets (in the game's files, at /game/fonts); the whole fonts sit
// on the page's site and are fetched, each once, when a text needs a character that no font
// here has; they are kept where Debian installs them, which is also where Node's runs of the
// same build read them from the machine itself.

#include "engine/render/FontLocator.h"

#include <SDL_ttf.h>
#include <emscripten/fetch.h>

#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {

namespace {

/// A whole font: where it is kept once here, and where the page's site has it.
struct WholeFont {
    const char* file;
    const char* url;
};

constexpr WholeFont kLatinFont{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "fonts/DejaVuSans.ttf"};
constexpr WholeFont kChineseFont{"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                 "fonts/DroidSansFallbackFull.ttf"};

// Sans-serif first for Latin texts, as fontconfig answers on the desktop; the Chinese font
// covers the rest. The cut-down fonts first: the whole ones are there only once fetched (or
// under Node).
constexpr std::array kFonts = {
    "/game/fonts/DejaVuSans-common.ttf",
    "/game/fonts/DroidSansFallback-common.ttf",
    kLatinFont.file,
    kChineseFont.file,
};

// Characters from here on are Chinese, Japanese and Korean ones: the Chinese font has them.
constexpr char32_t kFirstEastAsian = 0x2E80;

struct Answers {
    std::mutex lock;
    std::map<std::u32string, std::optional<std::filesystem::path>> known;
    std::set<std::filesystem::path> refused;
    // Whole fonts asked for from the site (the answer may still be on its way).
    std::set<std::string> fetched;
    uint64_t arrivals = 0;
};

Answers& answers() {
    static Answers all;
    return all;
}

/// The characters of `characters` that the font file lacks (all of them when it does not open).
std::u32string lackedBy(const char* file, std::u32string_view characters) {
    std::error_code missing;
    if (!std::filesystem::is_regular_file(file, missing) || TTF_Init() != 0) {
        return std::u32string(characters);
    }
    std::u32string lacked(characters);
    if (TTF_Font* font = TTF_OpenFont(file, 12)) {
        std::erase_if(lacked, [font](char32_t point) {
            return TTF_GlyphIsProvided32(font, static_cast<Uint32>(point)) != 0;
        });
        TTF_CloseFont(font);
    }
    TTF_Quit();
    return lacked;
}

/// Keeps a fetched font where the locator looks for it; false when it cannot be written.
bool keep(const char* file, const char* bytes, uint64_t size) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

void fontArrived(emscripten_fetch_t* fetch) {
    const auto* font = static_cast<const WholeFont*>(fetch->userData);
    if (fetch->status != 200 || !keep(font->file, fetch->data, fetch->numBytes)) {
        Log::warning(std::string("the font ") + font->url + " could not be fetched (HTTP " +
                     std::to_string(fetch->status) + "): some characters have no glyph");
    } else {
        Answers& all = answers();
        const std::lock_guard guard(all.lock);
        // Characters no font had may have one now; every other answer stays right.
        std::erase_if(all.known, [](const auto& answer) { return !answer.second; });
        all.arrivals += 1;
        Log::info(std::string("the font ") + font->url + " arrived: texts are drawn with it");
    }
    emscripten_fetch_close(fetch);
}

/// Fetches the whole font that has `characters` (which no font here has) once, unless it is
/// here already.
void fetchWholeFont(Answers& all, std::u32string_view characters) {
    bool eastAsian = false;
    for (char32_t point : characters) {
        eastAsian = eastAsian || point >= kFirstEastAsian;
    }
    const WholeFont& font = eastAsian ? kChineseFont : kLatinFont;
    std::error_code missing;
    if (all.fetched.contains(font.url) || std::filesystem::exists(font.file, missing)) {
        return;
    }
    all.fetched.insert(font.url);
    Log::info(std::string("a text needs characters outside the page's fonts: fetching ") +
              font.url);
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.userData = const_cast<WholeFont*>(&font);
    attributes.onsuccess = fontArrived;
    attributes.onerror = fontArrived;
    emscripten_fetch(&attributes, font.url);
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
    // The characters that no font has (a text may need several fonts and still find each of
    // its characters in one of them).
    std::u32string lackedByAll = key;
    for (const char* file : kFonts) {
        if (all.refused.contains(file)) {
            continue;
        }
        const std::u32string lacked = lackedBy(file, key);
        if (lacked.empty()) {
            found = file;
            break;
        }
        std::erase_if(lackedByAll, [&lacked](char32_t point) {
            return lacked.find(point) == std::u32string::npos;
        });
    }
    if (!found && !lackedByAll.empty()) {
        fetchWholeFont(all, lackedByAll);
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

uint64_t FontLocator::arrivals() {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    return all.arrivals;
}

void FontLocator::resetStatics() {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.known.clear();
    all.refused.clear();
    all.fetched.clear();
    all.arrivals = 0;
}

}  // namespace engine
