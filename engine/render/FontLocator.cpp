#include "engine/render/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>

namespace engine {

std::optional<std::filesystem::path> FontLocator::covering(std::u32string_view characters) {
    static std::mutex lock;
    static std::map<std::u32string, std::optional<std::filesystem::path>> answers;
    const std::lock_guard guard(lock);
    const std::u32string key(characters);
    if (auto known = answers.find(key); known != answers.end()) {
        return known->second;
    }
    std::optional<std::filesystem::path> found;
    if (FcInit() == FcTrue) {
        FcCharSet* wanted = FcCharSetCreate();
        for (char32_t point : characters) {
            FcCharSetAddChar(wanted, static_cast<FcChar32>(point));
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            FcBool scalable = FcFalse;
            FcPattern* font = fonts->fonts[i];
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) {
                continue;
            }
            if (FcCharSetIsSubset(wanted, has) == FcTrue) {
                found = std::filesystem::path(reinterpret_cast<const char*>(file));
            }
        }
        if (fonts != nullptr) {
            FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(pattern);
        FcCharSetDestroy(wanted);
    }
    answers.emplace(key, found);
    return found;
}

}  // namespace engine
