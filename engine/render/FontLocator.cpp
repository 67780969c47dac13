#include "engine/render/FontLocator.h"

#include <fontconfig/fontconfig.h>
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
        out << (i > 0 ? "," : "") << static_cast<uint32_t>(characters[i]);
    }
    return out.str();
}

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

std::optional<std::filesystem::path> askFontconfig(const std::u32string& characters,
                                                   const std::set<std::filesystem::path>& refused) {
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
        const std::filesystem::path path(reinterpret_cast<const char*>(file));
        if (FcCharSetIsSubset(wanted, has) == FcTrue && !refused.contains(path)) {
            found = path;
        }
    }
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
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
    const std::optional<std::filesystem::path> found = askFontconfig(key, all.refused);
    all.known.emplace(key, found);
    if (found) {
        all.remembered[key] = *found;
        writeMemo(all);
    }
    return found;
}

}  // namespace engine
