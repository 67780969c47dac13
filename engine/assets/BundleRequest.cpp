#include "engine/assets/BundleRequest.h"

#include "engine/assets/BundleName.h"
#include "engine/assets/Sha256.h"
#include "engine/log/Log.h"

namespace engine {

std::shared_ptr<BundleRequest> BundleRequest::download(Downloader& downloader, std::string name,
                                                       std::string url, uint64_t maxBytes) {
    auto request = std::make_shared<BundleRequest>(std::move(name), std::move(url));
    if (auto plain = BundleName::check(request->m_name); !plain) {
        request->fail(plain.error());
        return request;
    }
    request->m_download = downloader.get(request->m_url, maxBytes);
    return request;
}

std::shared_ptr<BundleRequest> BundleRequest::cached(Downloader& downloader, BundleCache& cache,
                                                     std::string name, std::string url,
                                                     std::string hash, uint64_t maxBytes) {
    auto request = std::make_shared<BundleRequest>(std::move(name), std::move(url));
    request->m_hash = std::move(hash);
    request->m_cache = &cache;
    if (auto plain = BundleName::check(request->m_name); !plain) {
        request->fail(plain.error());
        return request;
    }
    if (!Sha256::isDigest(request->m_hash)) {
        request->fail("no content hash to check it against (is it listed in the manifest?)");
        return request;
    }
    // Each fetch is a moment to store what an earlier one could not write.
    cache.retryPendingWrites();
    // A stored copy larger than the download may be is not the version asked for.
    const uint64_t limit = maxBytes > 0 ? maxBytes : downloader.maxBytes();
    if (auto stored = cache.find(request->m_url, request->m_hash, limit)) {
        auto bundle = Bundle::open(request->m_name, *stored);
        if (bundle) {
            request->m_bundle = std::move(bundle.value());
            request->m_fromCache = true;
            request->m_done = true;
            return request;
        }
    }
    request->m_download = downloader.get(request->m_url, maxBytes);
    return request;
}

bool BundleRequest::isDone() {
    if (!m_done && m_download && m_download->isDone()) {
        settle();
    }
    return m_done;
}

void BundleRequest::fail(const std::string& reason) {
    m_error = "bundle \"" + m_name + "\": " + reason;
    m_done = true;
}

void BundleRequest::settle() {
    std::shared_ptr<Download> finished = std::move(m_download);
    if (finished->failed()) {
        fail(finished->error());
        return;
    }
    std::vector<uint8_t> bytes = finished->takeBytes();
    // Checked against its hash first, then opened, and only then kept: the cache never holds
    // a copy that would fail again on the next run.
    if (m_cache != nullptr) {
        const std::string actual = Sha256::hex(bytes);
        if (actual != BundleCache::normalisedHash(m_hash)) {
            fail("content hash mismatch for " + m_url + ": expected " +
                 BundleCache::normalisedHash(m_hash) + ", got " + actual);
            return;
        }
    }
    auto bundle = Bundle::fromBytes(m_name, bytes);
    if (!bundle) {
        m_error = bundle.error();
        m_done = true;
        return;
    }
    // A copy the disk refuses costs only the next run a download: the bundle is served from
    // the bytes at hand.
    m_bundle = std::move(bundle.value());
    if (m_cache != nullptr) {
        auto stored = m_cache->store(m_url, m_hash, bytes);
        if (!stored) {
            Log::error("bundle \"" + m_name + "\": " + stored.error());
        } else if (auto reopened = Bundle::open(m_name, stored.value())) {
            // Read from the stored copy as assets load instead of holding the whole archive.
            m_bundle = std::move(reopened.value());
        }
    }
    m_done = true;
}

}  // namespace engine
