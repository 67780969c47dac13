#include "engine/assets/Downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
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

/// Whether a failed try may succeed when made again: the network or the server had trouble,
/// rather than the request being wrong (a missing file, a refused certificate, a 404).
bool isPassingFailure(CURL* easy, CURLcode result) {
    switch (result) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_SSL_CONNECT_ERROR:
            return true;
        case CURLE_HTTP_RETURNED_ERROR: {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            return status >= 500 || status == 408 || status == 429;
        }
        default:
            return false;
    }
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

size_t Downloader::receive(char* data, size_t size, size_t count, void* target) {
    auto* transfer = static_cast<Transfer*>(target);
    // Returning less than was offered ends the transfer with a write error.
    return transfer->download->append(data, size * count, transfer->maxBytes) ? size * count : 0;
}

Downloader::Downloader() : m_clock(steadySeconds) {
    initialiseCurlOnce();
    m_multi = curl_multi_init();
}

Downloader::~Downloader() {
    auto* multi = static_cast<CURLM*>(m_multi);
    for (auto& [easy, transfer] : m_active) {
        curl_multi_remove_handle(multi, static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
        transfer.download->finish("download of " + transfer.download->url() + " cancelled");
    }
    for (Transfer& transfer : m_waiting) {
        transfer.download->finish("download of " + transfer.download->url() + " cancelled");
    }
    curl_multi_cleanup(multi);
}

void Downloader::setRetries(int tries, double firstPauseSeconds) {
    m_tries = std::max(tries, 1);
    m_firstPause = std::max(firstPauseSeconds, 0.0);
}

std::shared_ptr<Download> Downloader::get(std::string url, uint64_t maxBytes) {
    Transfer transfer;
    transfer.download = std::make_shared<Download>(std::move(url));
    transfer.maxBytes = maxBytes > 0 ? maxBytes : m_maxBytes;
    std::shared_ptr<Download> download = transfer.download;
    start(std::move(transfer));
    return download;
}

void Downloader::start(Transfer transfer) {
    Download& download = *transfer.download;
    transfer.tries += 1;
    download.restart();
    CURL* easy = curl_easy_init();
    if (easy == nullptr || m_multi == nullptr) {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        download.finish("cannot start a download of " + download.url());
        return;
    }
    transfer.errorBuffer = std::make_unique<char[]>(CURL_ERROR_SIZE);
    transfer.errorBuffer[0] = '\0';
    const std::string encodedUrl = encodeIllegalBytes(download.url());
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
    // Refused up front when the server announces the size; the write callback also counts.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<uint64_t>(transfer.maxBytes, INT64_MAX)));
    if (m_caFile) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_caFile->c_str());
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer.get());
    auto [slot, added] = m_active.emplace(easy, std::move(transfer));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &slot->second);
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK) {
        slot->second.download->finish("cannot start a download of " + download.url());
        m_active.erase(slot);
        curl_easy_cleanup(easy);
    }
}

void Downloader::poll() {
    startDueRetries();
    if (m_active.empty()) {
        return;
    }
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            finished(message->easy_handle, message->data.result);
        }
    }
}

void Downloader::finished(void* handle, int code) {
    CURL* easy = static_cast<CURL*>(handle);
    const auto result = static_cast<CURLcode>(code);
    auto found = m_active.find(easy);
    if (found == m_active.end()) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);
        curl_easy_cleanup(easy);
        return;
    }
    Transfer transfer = std::move(found->second);
    m_active.erase(found);
    const bool passing = result != CURLE_OK && isPassingFailure(easy, result);
    std::string error;
    if (result != CURLE_OK) {
        const char* detail = transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer.get()
                                                             : curl_easy_strerror(result);
        error = "download of " + transfer.download->url() + " failed";
        if (transfer.download->m_tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            error +=
                ": it is larger than the " + std::to_string(transfer.maxBytes) + " bytes allowed";
        } else if (passing && transfer.tries >= m_tries) {
            error += " after " + std::to_string(transfer.tries) + " tries: " + detail;
        } else {
            error += std::string(": ") + detail;
        }
    }
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);
    curl_easy_cleanup(easy);
    if (passing && transfer.tries < m_tries) {
        // Doubling pauses: 0.5 s, 1 s, 2 s ... by default.
        transfer.startAt =
            m_clock() + m_firstPause * static_cast<double>(1 << (transfer.tries - 1));
        m_waiting.push_back(std::move(transfer));
        return;
    }
    transfer.download->finish(std::move(error));
}

void Downloader::startDueRetries() {
    if (m_waiting.empty()) {
        return;
    }
    const double now = m_clock();
    std::vector<Transfer> due;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->startAt <= now) {
            due.push_back(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (Transfer& transfer : due) {
        start(std::move(transfer));
    }
}

}  // namespace engine
