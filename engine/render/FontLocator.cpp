#include "engine/render/FontLocator.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/assets/FileBytes.h"
#include "engine/log/Log.h"
#include "engine/render/FontconfigLibrary.h"

namespace engine {

namespace {

struct Answers {
    std::mutex lock;
    std::map<std::u32string, std::optional<std::filesystem::path>> known;
    // What the memo file holds: the answers read from it, used once their font is seen to
    // exist, and the answers found since.
    std::map<std::u32string, std::filesystem::path> remembered;
    // Fonts that could not be opened: never an answer again.
    std::set<std::filesystem::path> refused;
    std::filesystem::path memoFile;
    // fontconfig while queries come, loaded by the first one; and when it could not be
    // loaded, which is said once and not tried again.
    std::unique_ptr<FontconfigLibrary> fontconfig;
    bool fontconfigUnloadable = false;
    // When the last query was asked, on the clock unloadWhenIdle() is given; unset until
    // that clock has been read once after a query.
    std::optional<double> lastQueryAt;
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

/// fontconfig, loaded now if it is not; nullptr when it cannot be loaded or initialised.
FontconfigLibrary* loadedFontconfig(Answers& all) {
    if (all.fontconfig == nullptr && !all.fontconfigUnloadable) {
        Result<std::unique_ptr<FontconfigLibrary>> opened =
            FontconfigLibrary::open(FontconfigLibrary::kFileName);
        if (!opened) {
            all.fontconfigUnloadable = true;
            Log::warning("fonts cannot be looked for: " + opened.error());
        } else {
            all.fontconfig = std::move(opened.value());
        }
    }
    return all.fontconfig != nullptr && all.fontconfig->init() ? all.fontconfig.get() : nullptr;
}

std::optional<std::filesystem::path> askFontconfig(const std::u32string& characters, Answers& all) {
    std::optional<std::filesystem::path> found;
    FontconfigLibrary* loaded = loadedFontconfig(all);
    all.lastQueryAt.reset();
    if (loaded == nullptr) {
        return found;
    }
    FontconfigLibrary& fc = *loaded;
    const std::set<std::filesystem::path>& refused = all.refused;
    FcCharSet* wanted = fc.charSetCreate();
    for (char32_t point : characters) {
        fc.charSetAddChar(wanted, static_cast<FcChar32>(point));
    }
    FcPattern* pattern = fc.patternCreate();
    fc.patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    fc.patternAddCharSet(pattern, FC_CHARSET, wanted);
    fc.patternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc.configSubstitute(nullptr, pattern, FcMatchPattern);
    fc.defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = fc.fontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i) {
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        FcPattern* font = fonts->fonts[i];
        if (fc.patternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            fc.patternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            continue;
        }
        if (fc.patternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) {
            continue;
        }
        const std::filesystem::path path(reinterpret_cast<const char*>(file));
        if (fc.charSetIsSubset(wanted, has) == FcTrue && !refused.contains(path)) {
            found = path;
        }
    }
    if (fonts != nullptr) {
        fc.fontSetDestroy(fonts);
    }
    fc.patternDestroy(pattern);
    fc.charSetDestroy(wanted);
    return found;
}

/// The memo file's lines, one per answer.
std::vector<uint8_t> memoText(const Answers& all) {
    std::string text;
    for (const auto& [characters, file] : all.remembered) {
        text += keyText(characters) + '\t' + file.string() + '\n';
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

/// Writes what is remembered in place of whatever the memo file's name stands for: through a
/// new file and a rename, so that a pipe or a link there is replaced, never written through.
/// It is not flushed to the disk (an answer may be found mid-game, and a flush can stall the
/// frame): a power loss may leave the file empty, which only costs the next start a query, as
/// a file that cannot be written does.
void writeMemo(const Answers& all) {
    if (all.memoFile.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(all.memoFile.parent_path(), ignored);
    const std::filesystem::path part =
        all.memoFile.string() + ".part-" + std::to_string(::getpid());
    std::filesystem::remove(part, ignored);
    if (FileBytes::write(part, memoText(all))) {
        std::error_code failed;
        std::filesystem::rename(part, all.memoFile, failed);
        if (!failed) {
            return;
        }
    }
    std::filesystem::remove(part, ignored);
}

/// The answers the memo file holds; a file that cannot be read holds none.
std::map<std::u32string, std::filesystem::path> readMemo(const std::filesystem::path& file) {
    std::map<std::u32string, std::filesystem::path> answers;
    auto bytes = FileBytes::read(file, FontLocator::kMaxRememberedBytes);
    if (!bytes) {
        std::error_code missing;
        if (std::filesystem::exists(std::filesystem::symlink_status(file, missing))) {
            Log::warning("the font cache is not used: " + bytes.error() +
                         "; fonts are asked for again");
        }
        return answers;
    }
    std::istringstream in(std::string(bytes.value().begin(), bytes.value().end()));
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab + 1 >= line.size()) {
            continue;  // a damaged line is asked for again
        }
        if (auto key = keyFromText(line.substr(0, tab))) {
            answers[*key] = line.substr(tab + 1);
        }
    }
    return answers;
}

}  // namespace

void FontLocator::rememberIn(const std::filesystem::path& file) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.memoFile = file;
    all.remembered.clear();
    if (!file.empty()) {
        all.remembered = readMemo(file);
    }
}

void FontLocator::refuse(const std::filesystem::path& file) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.refused.insert(file);
    std::erase_if(all.known, [&](const auto& answer) { return answer.second == file; });
    const size_t dropped =
        std::erase_if(all.remembered, [&](const auto& answer) { return answer.second == file; });
    if (dropped > 0) {
        writeMemo(all);
    }
}

uint64_t FontLocator::arrivals() {
    // Every font is installed before the program starts.
    return 0;
}

void FontLocator::resetStatics() {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    all.known.clear();
    all.remembered.clear();
    all.refused.clear();
    all.memoFile.clear();
    all.fontconfig.reset();
    all.fontconfigUnloadable = false;
    all.lastQueryAt.reset();
}

void FontLocator::unloadWhenIdle(double now) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    if (all.fontconfig == nullptr) {
        return;
    }
    if (!all.lastQueryAt) {
        all.lastQueryAt = now;
    } else if (now - *all.lastQueryAt > kIdleSecondsBeforeUnload) {
        all.fontconfig.reset();
        all.lastQueryAt.reset();
    }
}

bool FontLocator::fontconfigLoaded() {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    return all.fontconfig != nullptr;
}

std::optional<std::filesystem::path> FontLocator::covering(std::u32string_view characters) {
    Answers& all = answers();
    const std::lock_guard guard(all.lock);
    const std::u32string key(characters);
    if (auto known = all.known.find(key); known != all.known.end()) {
        return known->second;
    }
    if (auto remembered = all.remembered.find(key); remembered != all.remembered.end()) {
        std::error_code error;
        if (!all.refused.contains(remembered->second) &&
            std::filesystem::is_regular_file(remembered->second, error)) {
            all.known.emplace(key, remembered->second);
            return remembered->second;
        }
        all.remembered.erase(remembered);
    }
    const std::optional<std::filesystem::path> found = askFontconfig(key, all);
    all.known.emplace(key, found);
    if (found) {
        all.remembered[key] = *found;
        writeMemo(all);
    }
    return found;
}

}  // namespace engine
