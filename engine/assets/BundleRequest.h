#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/Download.h"
#include "engine/assets/Downloader.h"

namespace engine {

/// Fetches one bundle: a plain download, or through the versioned cache (a stored copy of
/// the version is used, else it is downloaded, checked against its hash and stored). It
/// advances with its Downloader's polls; a damaged archive or a hash mismatch is an error.
class BundleRequest {
public:
    /// Downloads `url` and opens it as the bundle `name`, bypassing the cache. A download of
    /// more than `maxBytes` (0: the Downloader's limit) is refused.
    static std::shared_ptr<BundleRequest> download(Downloader& downloader, std::string name,
                                                   std::string url, uint64_t maxBytes = 0);
    /// Fetches version `hash` of `url` through `cache` and opens it as the bundle `name`. A
    /// download of more than `maxBytes` (0: the Downloader's limit) is refused.
    static std::shared_ptr<BundleRequest> cached(Downloader& downloader, BundleCache& cache,
                                                 std::string name, std::string url,
                                                 std::string hash, uint64_t maxBytes = 0);

    const std::string& name() const { return m_name; }
    const std::string& url() const { return m_url; }
    /// True once the bundle is open or the fetch has failed; settles a finished transfer.
    bool isDone();
    /// Why the fetch failed, or the empty text.
    const std::string& error() const { return m_error; }
    /// The opened bundle once done without error.
    const std::shared_ptr<Bundle>& bundle() const { return m_bundle; }
    /// Whether the bundle came from the cache without a download.
    bool fromCache() const { return m_fromCache; }

    BundleRequest(std::string name, std::string url)
        : m_name(std::move(name)), m_url(std::move(url)) {}

private:
    void settle();
    void fail(const std::string& reason);

    std::string m_name;
    std::string m_url;
    std::string m_hash;
    BundleCache* m_cache = nullptr;
    std::shared_ptr<Download> m_download;
    std::shared_ptr<Bundle> m_bundle;
    std::string m_error;
    bool m_done = false;
    bool m_fromCache = false;
};

}  // namespace engine
