/*
 * Resolves a pattern to a font file in two layers: the outer call starts and shuts down
 * fontconfig, the inner one does the matching. All patterns live in the inner call, so they are
 * destroyed before the shutdown, and the result carries its own copy of the path.
 */
#include "tools/tile_renderer/FontLocator.h"

#include <strings.h>

#include <memory>

#include <fontconfig/fontconfig.h>

namespace tile_renderer {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Takes only the first value of the property, and gives an empty string when there is none. The
// text belongs to the pattern, so it is copied out.
std::string stringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) {
        return {};
    }
    return reinterpret_cast<const char*>(value);
}

}  // namespace

engine::Result<std::string> FontLocator::find(const std::string& pattern) {
    if (!FcInit()) {
        return engine::Error{"fontconfig cannot start"};
    }
    engine::Result<std::string> file = match(pattern);
    // Nothing else here uses fontconfig; releasing its caches keeps leak checkers quiet.
    FcFini();
    return file;
}

engine::Result<std::string> FontLocator::match(const std::string& pattern) {
    Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str())));
    if (!wanted) {
        return engine::Error{"\"" + pattern + "\" is not a fontconfig pattern"};
    }
    // Must be read before the substitutions below, which can add other families to the pattern.
    const std::string family = stringOf(wanted.get(), FC_FAMILY);
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    if (!match || result != FcResultMatch) {
        return engine::Error{"no installed font matches \"" + pattern + "\""};
    }
    const std::string matchedFamily = stringOf(match.get(), FC_FAMILY);
    // A pattern without a family, such as ":bold", accepts whatever matches; otherwise the names
    // must agree, ignoring case, so "dejavu sans" finds "DejaVu Sans".
    if (!family.empty() && strcasecmp(family.c_str(), matchedFamily.c_str()) != 0) {
        return engine::Error{"font \"" + pattern + "\" is not installed (fontconfig offers \"" +
                             matchedFamily + "\")"};
    }
    std::string file = stringOf(match.get(), FC_FILE);
    if (file.empty()) {
        return engine::Error{"the font matching \"" + pattern + "\" has no file"};
    }
    return file;
}

}  // namespace tile_renderer
