/*
 * Answers which font file covers a set of characters, trying the cheapest source first: answers
 * already given in this run, then those loaded from the memo file, then a fontconfig search. A new
 * find is kept in memory and appended to the memo file when one is set. All of this state sits in
 * one shared object behind one mutex, which is held even during the search, so threads asking at
 * the same time wait for each other.
 */
#include "engine/render/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace engine {

namespace {

struct Answers {
    std::mutex lock;
    // Holds failed searches too, as an empty optional, so that characters no font covers are not
    // searched for again in this run.
    std::map<std::u32string, std::optional<std::filesystem::path>> known;
    // Answers read from the memo file, used once their font is seen to exist.
    std::map<std::u32string, std::filesystem::path> remembered;
    // Empty while answers are not kept in a file.
    std::filesystem::path memoFile;
};

Answers& answers() {
    static Answers all;
    return all;
}

// Code points as comma-separated hexadecimal numbers: a key that any character may be in.
std::string keyText(const std::u32string& characters) {
    std::ostringstream out;
    out << std::hex;
    for (size_t i = 0; i < characters.size(); ++i) {
        // "Aé" becomes "41,e9". The cast makes the stream print a number instead of treating the
        // value as a character.
        out << (i > 0 ? "," : "") << static_cast<uint32_t>(characters[i]);
    }
    return out.str();
}

// The reverse of keyText(): "41,e9" gives back two characters. A piece that does not start as a
// hexadecimal number makes std::stoul throw, and the whole key is dropped.
std::optional<std::u32string> keyFromText(const std::string& text) {
    std::u32string characters;
    std::istringstream in(text);
    std::string number;
    while (std::getline(in, number, ',')) {
        try {
            characters.push_back(static_cast<char32_t>(std::stoul(number, nullptr, 16)));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return characters;
}

// Fontconfig only orders the candidates by how well they match; the loop then takes the first one
// whose own character set holds every wanted character.
std::optional<std::filesystem::path> askFontconfig(const std::u32string& characters) {
    std::optional<std::filesystem::path> found;
    if (FcInit() != FcTrue) {
        return found;
    }
    FcCharSet* wanted = FcCharSetCreate();
    for (char32_t point : characters) {
        FcCharSetAddChar(wanted, static_cast<FcChar32>(point));
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules and the defaults have to be filled into the pattern before
    // sorting, as fontconfig expects.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The FcFalse keeps the list untrimmed. Trimming drops fonts that add no characters to those
    // before them, which could lose the one font that has all the wanted characters by itself.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i) {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        FcPattern* font = fonts->fonts[i];
        // Both results point into the font's pattern and are not freed here; the path is copied
        // out before the font set is destroyed.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        // A font that does not say whether it is scalable is still accepted.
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
    return found;
}

}  // namespace

// Replaces the loaded answers but keeps those already given in this run, which go on being
// returned without a line in the new file.
void FontLocator::rememberIn(const std::filesystem::path& file) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.memoFile = file;
    all.remembered.clear();
    if (file.empty()) {
        return;
    }
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab + 1 >= line.size()) {
            continue;  // a damaged line is asked for again
        }
        if (auto key = keyFromText(line.substr(0, tab))) {
            // Assignment, not insertion, so that the last line for a key replaces earlier ones.
            all.remembered[*key] = line.substr(tab + 1);
        }
    }
}

void FontLocator::resetStatics() {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.known.clear();
    all.remembered.clear();
    all.memoFile.clear();
}

std::optional<std::filesystem::path> FontLocator::covering(std::u32string_view characters) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    const std::u32string key(characters);
    if (auto known = all.known.find(key); known != all.known.end()) {
        return known->second;
    }
    if (auto remembered = all.remembered.find(key); remembered != all.remembered.end()) {
        // With an error code the check does not throw; a path that cannot be examined counts as
        // missing.
        std::error_code error;
        if (std::filesystem::is_regular_file(remembered->second, error)) {
            all.known.emplace(key, remembered->second);
            return remembered->second;
        }
        // Falls through to a new search, whose find is appended to the memo file and so overrides
        // the outdated line in later runs.
        all.remembered.erase(remembered);
    }
    const std::optional<std::filesystem::path> found = askFontconfig(key);
    all.known.emplace(key, found);
    // Only finds are written. A failed search stays in memory alone, so the next run asks again
    // and can notice a newly installed font.
    if (found && !all.memoFile.empty()) {
        // Appended: a later line for the same characters wins when the file is read.
        std::error_code ignored;
        // Failing to create the folder or write the line costs only the memo; the answer is
        // returned all the same.
        std::filesystem::create_directories(all.memoFile.parent_path(), ignored);
        std::ofstream(all.memoFile, std::ios::app)
            << keyText(key) << '\t' << found->string() << '\n';
    }
    return found;
}

}  // namespace engine
