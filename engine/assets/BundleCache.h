#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

/// Downloaded bundles kept on disk, one version per URL, below `<cache folder>/bundles`.
/// A version is the bundle's content hash (SHA-256 hex): a stored copy is used only while its
/// version is asked for and its contents still hash to it. File names are digests of the URL
/// and the version, so no name from a manifest or an archive ever becomes part of a path.
class BundleCache {
public:
    /// Bumped when the layout changes; older layouts are ignored.
    static constexpr int kLayoutVersion = 1;

    /// The bytes still free for this program on the disk that holds a folder, or nothing
    /// when that cannot be told.
    using FreeSpaceProbe = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;
    /// A copy is not written when it would leave less than this free: the disk's last space
    /// belongs to the player's settings and best score, which a copy only saves a download.
    static constexpr uint64_t kKeptFreeBytes = 64ull << 20;

    /// `cacheFolder` is the user's cache folder; the cache keeps to its "bundles" folder.
    /// `freeSpace` tells the room left before each copy (the file system's own count unless
    /// given).
    explicit BundleCache(const std::filesystem::path& cacheFolder, FreeSpaceProbe freeSpace = {});

    const std::filesystem::path& folder() const { return m_folder; }
    /// The stored copy of `url` at version `hash`, when present and intact. A copy larger than
    /// `maxBytes` (more than a download of it may bring) is damaged: it is removed unread.
    std::optional<std::filesystem::path> find(
        std::string_view url, std::string_view hash,
        uint64_t maxBytes = std::numeric_limits<uint64_t>::max()) const;
    /// Checks that `bytes` hash to `hash` and stores them as that version of `url`, replacing
    /// other versions. A mismatch stores nothing and says so. When the disk refuses the write
    /// (full, read-only, no folder) the bytes are kept for retryPendingWrites and the error
    /// says so; the caller can still use the bytes it has.
    Result<std::filesystem::path> store(std::string_view url, std::string_view hash,
                                        const std::vector<uint8_t>& bytes);
    /// Tries again every write the disk refused before; those that succeed are dropped.
    void retryPendingWrites();
    /// Writes waiting for another try.
    size_t pendingWrites() const { return m_pending.size(); }

    /// A hash as the cache compares it (lower case).
    static std::string normalisedHash(std::string_view hash);

    /// At most this many bytes wait for another write; older ones are dropped beyond it (they
    /// are fetched again on a later run).
    static constexpr uint64_t kMaxPendingBytes = 64ull << 20;

private:
    struct PendingWrite {
        std::string url;
        std::string hash;
        std::vector<uint8_t> bytes;
    };

    Result<std::filesystem::path> write(std::string_view url, std::string_view hash,
                                        const std::vector<uint8_t>& bytes);
    /// Whether the disk has room for a copy of `size` bytes and the space kept free.
    Status roomFor(uint64_t size) const;
    void keepForRetry(std::string_view url, std::string_view hash,
                      const std::vector<uint8_t>& bytes);
    std::filesystem::path urlFolder(std::string_view url) const;
    std::filesystem::path versionFile(std::string_view url, std::string_view hash) const;

    std::filesystem::path m_folder;
    FreeSpaceProbe m_freeSpace;
    std::vector<PendingWrite> m_pending;
};

}  // namespace engine
