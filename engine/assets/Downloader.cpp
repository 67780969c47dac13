#include "engine/assets/Downloader.h"

#include <curl/curl.h>

#include <mutex>

namespace engine {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// Percent-encodes the bytes that can never stand in a URL (spaces, controls, non-ASCII), so
/// that a URL built from a folder path such as "/home/a b/StreamingAssets" still works.
std::string encodeIllegalBytes(const std::string& url) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) {
            encoded.push_back('%');
            encoded.push_back(kDigits[c >> 4]);
            encoded.push_back(kDigits[c & 0x0f]);
        } else {
            encoded.push_back(static_cast<char>(c));
        }
    }
    return encoded;
}

}  // namespace

size_t Downloader::receive(char* data, size_t size, size_t count, void* target) {
    static_cast<Download*>(target)->append(data, size * count);
    return size * count;
}

Downloader::Downloader() {
    initialiseCurlOnce();
    m_multi = curl_multi_init();
}

Downloader::~Downloader() {
    auto* multi = static_cast<CURLM*>(m_multi);
    for (auto& [easy, download] : m_active) {
        curl_multi_remove_handle(multi, static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
        download->finish("download of " + download->url() + " cancelled");
    }
    curl_multi_cleanup(multi);
}

std::shared_ptr<Download> Downloader::get(std::string url) {
    auto download = std::make_shared<Download>(std::move(url));
    CURL* easy = curl_easy_init();
    if (easy == nullptr || m_multi == nullptr) {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        download->finish("cannot start a download of " + download->url());
        return download;
    }
    auto errorBuffer = std::make_unique<char[]>(CURL_ERROR_SIZE);
    errorBuffer[0] = '\0';
    const std::string encodedUrl = encodeIllegalBytes(download->url());
    curl_easy_setopt(easy, CURLOPT_URL, encodedUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "file,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, m_stallSeconds);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_caFile) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_caFile->c_str());
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, download.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        download->finish("cannot start a download of " + download->url());
        return download;
    }
    m_active[easy] = download;
    m_errorBuffers[easy] = std::move(errorBuffer);
    return download;
}

void Downloader::poll() {
    if (m_active.empty()) {
        return;
    }
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto found = m_active.find(easy);
        if (found != m_active.end()) {
            std::string error;
            if (result != CURLE_OK) {
                const char* detail = m_errorBuffers[easy].get();
                error = "download of " + found->second->url() +
                        " failed: " + (detail[0] != '\0' ? detail : curl_easy_strerror(result));
            }
            found->second->finish(std::move(error));
            m_active.erase(found);
        }
        m_errorBuffers.erase(easy);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
}

}  // namespace engine
