#include "engine/assets/BundleCache.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "engine/assets/FileBytes.h"
#include "engine/assets/Sha256.h"

namespace engine {

namespace {

/// The file system's count of bytes free for this program on the disk of `folder`, measured at
/// its nearest existing ancestor (the cache's folders are made by the first copy).
std::optional<uint64_t> fileSystemFreeSpace(const std::filesystem::path& folder) {
    std::error_code failure;
    std::filesystem::path existing = folder;
    while (!existing.empty() && !std::filesystem::exists(existing, failure)) {
        existing = existing.parent_path();
    }
    const std::filesystem::space_info space =
        std::filesystem::space(existing.empty() ? "." : existing, failure);
    if (failure || space.available == static_cast<std::uintmax_t>(-1)) {
        return std::nullopt;
    }
    return space.available;
}

std::string megabytes(uint64_t bytes) {
    return std::to_string((bytes + (1 << 19)) >> 20) + " MB";
}

}  // namespace

std::string BundleCache::normalisedHash(std::string_view hash) {
    std::string lower(hash);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

BundleCache::BundleCache(const std::filesystem::path& cacheFolder, FreeSpaceProbe freeSpace)
    : m_freeSpace(freeSpace ? std::move(freeSpace) : FreeSpaceProbe(&fileSystemFreeSpace)) {
    // Appended rather than concatenated: GCC 12 warns falsely on "v" + text at -O2.
    std::string layout = "v";
    layout += std::to_string(kLayoutVersion);
    m_folder = cacheFolder / "bundles" / layout;
}

std::filesystem::path BundleCache::urlFolder(std::string_view url) const {
    return m_folder / Sha256::hex(url);
}

std::filesystem::path BundleCache::versionFile(std::string_view url, std::string_view hash) const {
    // Lower-cased before hashing, or the same digest in capitals would name a different file.
    return urlFolder(url) / (Sha256::hex(normalisedHash(hash)) + ".bundle");
}

std::optional<std::filesystem::path> BundleCache::find(std::string_view url, std::string_view hash,
                                                       uint64_t maxBytes) const {
    if (!Sha256::isDigest(hash)) {
        return std::nullopt;
    }
    const std::filesystem::path file = versionFile(url, hash);
    std::error_code failure;
    if (!std::filesystem::is_regular_file(file, failure)) {
        return std::nullopt;
    }
    // The size first: hashing a copy of gigabytes takes many seconds only to throw it away.
    const uintmax_t size = std::filesystem::file_size(file, failure);
    if (failure || size > maxBytes) {
        std::filesystem::remove(file, failure);
        return std::nullopt;
    }
    // A copy damaged on disk is treated as absent, so it is fetched again.
    auto actual = Sha256::hexOfFile(file);
    if (!actual || *actual != normalisedHash(hash)) {
        std::filesystem::remove(file, failure);
        return std::nullopt;
    }
    return file;
}

Result<std::filesystem::path> BundleCache::store(std::string_view url, std::string_view hash,
                                                 const std::vector<uint8_t>& bytes) {
    if (!Sha256::isDigest(hash)) {
        return Error{"the expected content hash \"" + std::string(hash) +
                     "\" is not a SHA-256 digest"};
    }
    const std::string actual = Sha256::hex(bytes);
    if (actual != normalisedHash(hash)) {
        return Error{"content hash mismatch for " + std::string(url) + ": expected " +
                     normalisedHash(hash) + ", got " + actual};
    }
    auto written = write(url, hash, bytes);
    if (!written) {
        keepForRetry(url, hash, bytes);
        return Error{written.error() + " (kept in memory; the write is tried again later)"};
    }
    return written;
}

void BundleCache::keepForRetry(std::string_view url, std::string_view hash,
                               const std::vector<uint8_t>& bytes) {
    // One pending copy per URL: a newer version replaces an older one.
    std::erase_if(m_pending, [&](const PendingWrite& pending) { return pending.url == url; });
    // New copies go to the back, so the front holds the oldest one, which is dropped first. With
    // 30 and 20 MiB waiting, another 25 MiB makes 75, over the limit of 64; dropping the 30 leaves
    // 45.
    m_pending.push_back({std::string(url), std::string(hash), bytes});
    uint64_t total = 0;
    for (const PendingWrite& pending : m_pending) {
        total += pending.bytes.size();
    }
    while (total > kMaxPendingBytes && !m_pending.empty()) {
        total -= m_pending.front().bytes.size();
        m_pending.erase(m_pending.begin());
    }
}

void BundleCache::retryPendingWrites() {
    std::erase_if(m_pending, [this](const PendingWrite& pending) {
        // The hash needs no second check, because store() compared it before the bytes were kept.
        return write(pending.url, pending.hash, pending.bytes).ok();
    });
}

Status BundleCache::roomFor(uint64_t size) const {
    const std::optional<uint64_t> free = m_freeSpace(m_folder);
    // Unknown room is no reason to refuse: the write itself still fails on a full disk.
    if (!free || *free >= size + kKeptFreeBytes) {
        return Status::success();
    }
    return Error{"the disk is nearly full (" + megabytes(*free) + " free): a copy of " +
                 megabytes(size) + " would leave less than the " + megabytes(kKeptFreeBytes) +
                 " kept free for the settings"};
}

Result<std::filesystem::path> BundleCache::write(std::string_view url, std::string_view hash,
                                                 const std::vector<uint8_t>& bytes) {
    if (Status room = roomFor(bytes.size()); !room) {
        return Error{room.error()};
    }
    const std::filesystem::path folder = urlFolder(url);
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        return Error{"cannot create the bundle cache folder " + folder.string() + ": " +
                     failure.message()};
    }
    const std::filesystem::path file = versionFile(url, hash);
    if (auto written = FileBytes::writeAtomically(file, bytes); !written) {
        return Error{written.error()};
    }
    // Only the newest version of a URL is worth keeping.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        if (entry.path() != file) {
            std::filesystem::remove(entry.path(), failure);
        }
    }
    return file;
}

}  // namespace engine
