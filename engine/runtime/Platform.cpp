/*
 * Tells which system the build targets and works out where the program reads its data and keeps
 * user data and cache. PlatformFolders::resolve takes each location from the caller's override if
 * there is one; otherwise it uses the executable's folder for data, and the XDG variables, then
 * the home folder, for the rest. Lookups that fail fall through to the next choice rather than
 * throwing. No result is stored, so a later call sees changes in the environment.
 */
#include "engine/runtime/Platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/log/Log.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

namespace {

/// Makes path absolute and tidy, without a trailing separator, so that callers can append "/"
/// safely. A path that cannot be made absolute (no working folder) is kept as it is.
std::filesystem::path absoluteFolder(const std::filesystem::path& path) {
    std::error_code failure;
    std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    // This works on the text alone, so symbolic links stay: "/a/b/../c/" becomes "/a/c/", and the
    // step below drops the last separator.
    std::filesystem::path tidy = (failure ? path : absolute).lexically_normal();
    // The root "/" also has an empty filename but no relative part, so it is left whole.
    if (tidy.filename().empty() && tidy.has_relative_path()) {
        tidy = tidy.parent_path();
    }
    return tidy;
}

/// An environment variable that names an absolute folder; the XDG rules ignore relative ones.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    std::filesystem::path path(value);
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

std::filesystem::path homeFolder() {
    if (auto home = absoluteFromEnvironment("HOME")) {
        return *home;
    }
    // The record belongs to the C library and a later lookup may overwrite it; returning a path
    // copies the text out.
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    // No home at all (a bare service account): keep user data somewhere writable.
    std::error_code failure;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
    std::filesystem::path fallback = failure ? std::filesystem::path("/tmp") : temporary;
    Log::warning("no home folder; user data goes to " + fallback.string());
    return fallback;
}

/// $variable/appFolder, or ~/fallback/appFolder when the variable names no absolute folder.
std::filesystem::path xdgFolder(const char* variable, const char* fallbackBelowHome,
                                const std::string& appFolder) {
    // homeFolder() can log a warning, so it is asked only when the variable gives nothing. With
    // HOME=/home/u and appFolder "game", the data folder is /home/u/.local/share/game.
    if (auto base = absoluteFromEnvironment(variable)) {
        return *base / appFolder;
    }
    return homeFolder() / fallbackBelowHome / appFolder;
}

}  // namespace

// The iOS test must come before the plain Apple one, because __APPLE__ is defined on both. The
// last branch takes every system not named above it.
PlatformKind Platform::kind() {
#if defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return PlatformKind::IOS;
#elif defined(__APPLE__)
    return PlatformKind::MacOS;
#elif defined(_WIN32)
    return PlatformKind::Windows;
#else
    return PlatformKind::Linux;
#endif
}

bool Platform::isMobile(PlatformKind kind) {
    return kind == PlatformKind::Android || kind == PlatformKind::IOS;
}

PlatformFolders PlatformFolders::resolve(const std::string& appFolder,
                                         std::optional<std::filesystem::path> dataDir,
                                         std::optional<std::filesystem::path> assetsDir) {
    PlatformFolders folders;
    folders.dataPath = absoluteFolder(assetsDir ? *assetsDir : executableFolder());
    folders.streamingAssetsPath = folders.dataPath / "StreamingAssets";
    if (dataDir) {
        // An override leaves the XDG variables unread: "save" given in /home/u yields /home/u/save
        // and /home/u/save/cache.
        folders.persistentDataPath = absoluteFolder(*dataDir);
        folders.cachePath = folders.persistentDataPath / "cache";
    } else {
        // Data and cache are looked up separately, so one can follow its variable while the other
        // falls back below home.
        folders.persistentDataPath =
            absoluteFolder(xdgFolder("XDG_DATA_HOME", ".local/share", appFolder));
        folders.cachePath = absoluteFolder(xdgFolder("XDG_CACHE_HOME", ".cache", appFolder));
    }
    return folders;
}

std::filesystem::path PlatformFolders::executableFolder() {
    std::error_code failure;
    // Linux offers this link to the running program; where it can't be read, the working folder
    // stands in.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) {
        std::filesystem::path current = std::filesystem::current_path(failure);
        Log::warning("cannot find the running executable; using the working folder " +
                     current.string());
        return current;
    }
    return executable.parent_path();
}

}  // namespace engine
