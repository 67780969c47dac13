#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// The operating system the program was built for.
enum class PlatformKind { Linux, Windows, MacOS, Android, IOS };

/// Facts about the platform the program runs on.
class Platform {
public:
    /// The platform this build targets, fixed at compile time.
    static PlatformKind kind();
    /// Whether kind is a phone or tablet system (Android, iOS).
    static bool isMobile(PlatformKind kind);
};

/// The folders the program reads from and writes to. All paths are absolute.
struct PlatformFolders {
    /// The game's own data folder: holds Resources/ and StreamingAssets/.
    std::filesystem::path dataPath;
    /// dataPath / "StreamingAssets".
    std::filesystem::path streamingAssetsPath;
    /// Writable user data: the settings store and keys.
    std::filesystem::path persistentDataPath;
    /// Data that may be deleted at any time: downloaded bundles.
    std::filesystem::path cachePath;

    /// Resolves the folders. dataDir moves all user data below it (the cache into DIR/cache);
    /// otherwise the user data goes to appFolder below the XDG base folders, falling back to
    /// ~/.local/share and ~/.cache. assetsDir replaces the folder of the executable as the data
    /// folder. No folder is created.
    static PlatformFolders resolve(const std::string& appFolder,
                                   std::optional<std::filesystem::path> dataDir,
                                   std::optional<std::filesystem::path> assetsDir);
    /// The folder holding the running executable.
    static std::filesystem::path executableFolder();
};

}  // namespace engine
