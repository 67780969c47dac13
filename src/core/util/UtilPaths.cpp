/*
 * Builds the folder strings and URLs the game loads its files from, and lists the files under a
 * folder. The overloads without an argument pass on the running platform. A platform passed in
 * picks only the layout of the result, since the folders themselves still come from folders(). The
 * path builders end their results in a slash, so a caller appends a relative name directly.
 */
#include "core/util/Util.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/ConstValue.h"
#include "core/ServiceSlots.h"
#include "engine/log/Log.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Host.h"

namespace {

std::string folderText(const std::filesystem::path& folder) {
    return folder.generic_string();
}

// Changes only A to Z, whatever the locale, so the folder name made from the application's name is
// the same on every machine; bytes of multi-byte characters pass through untouched.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

/// The running application's folders, or the ones it would use when none runs.
engine::PlatformFolders folders() {
    if (const engine::Host* host = ServiceSlots::host()) {
        return host->folders();
    }
    return engine::PlatformFolders::resolve(lowerCase(ConstValue::AppName()), std::nullopt,
                                            std::nullopt);
}

/// The extension as the file's name shows it: from its last dot on, the dot included.
std::string_view extensionOf(std::string_view fileName) {
    // A name that is nothing but ".meta" counts as all extension here, whereas std::filesystem's
    // own extension() would give an empty one.
    const size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : fileName.substr(dot);
}

std::string forwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

// ---- paths --------------------------------------------------------------------------------

std::string Util::DataPath() {
    return DataPath(engine::Platform::kind());
}

std::string Util::DataPath(engine::PlatformKind platform) {
    const std::string name = lowerCase(ConstValue::AppName());
    const engine::PlatformFolders where = folders();
    // Debug mode is tested first and so overrides the platform.
    if (ConstValue::DebugMode()) {
        return folderText(where.dataPath) + "/" + ConstValue::AssetDirname() + "/";
    }
    if (engine::Platform::isMobile(platform)) {
        return folderText(where.persistentDataPath) + "/" + name + "/";
    }
    return "c:/" + name + "/";
}

std::string Util::GetRelativePath() {
    return GetRelativePath(engine::Platform::kind());
}

std::string Util::GetRelativePath(engine::PlatformKind platform) {
    const std::string streamed = folderText(folders().streamingAssetsPath);
    if (engine::Platform::isMobile(platform)) {
        // In debug mode the mobile result is a plain path without a URL scheme. Otherwise DataPath
        // takes its mobile branch, giving the persistent folder.
        return ConstValue::DebugMode() ? streamed + "/" : "file:///" + DataPath(platform);
    }
    // There is no development editor to run inside, so its layout never applies.
    return "file://" + streamed + "/";
}

std::string Util::AppContentPath() {
    return AppContentPath(engine::Platform::kind());
}

std::string Util::AppContentPath(engine::PlatformKind platform) {
    const std::string data = folderText(folders().dataPath);
    switch (platform) {
        case engine::PlatformKind::IOS:
            return data + "/Raw/";
        case engine::PlatformKind::Android:
            // A jar URL: the part before "!" names the archive, the part after it the folder
            // inside, so ordinary file calls cannot open the result.
            return "jar:file://" + data + "!/assets/";
        default:
            return data + "/" + ConstValue::AssetDirname() + "/";
    }
}

// Appends a folder's own files before those of its subfolders, in whatever order the system lists
// them. An empty path leaves the list untouched, while a path that is no folder leaves it cleared
// on a first run.
void Util::RecursiveDir(const std::string& path, std::vector<std::string>& allFilePath,
                        bool isFirstRun) {
    if (path.empty()) {
        return;
    }
    if (isFirstRun) {
        allFilePath.clear();
    }
    std::error_code failure;
    if (!std::filesystem::is_directory(path, failure)) {
        return;
    }
    std::vector<std::filesystem::path> subfolders;
    std::filesystem::directory_iterator entries(path, failure);
    if (failure) {
        engine::Log::error("Util.RecursiveDir: cannot list " + path + ": " + failure.message());
        return;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        // A linked folder is not descended into: a link back up would never end.
        std::error_code kindFailure;
        if (entry.is_directory(kindFailure) && !entry.is_symlink(kindFailure)) {
            subfolders.push_back(entry.path());
            continue;
        }
        // Only linked folders get this far as directories; without this test they would be listed
        // as files.
        if (entry.is_directory(kindFailure)) {
            continue;
        }
        if (extensionOf(entry.path().filename().string()) == ".meta") {
            continue;
        }
        allFilePath.push_back(forwardSlashes(entry.path().string()));
    }
    for (const std::filesystem::path& folder : subfolders) {
        // Passing false keeps the files gathered so far.
        RecursiveDir(folder.string(), allFilePath, false);
    }
}
