/*
 * Carries downloads over https on one libcurl multi handle, one Try for each attempt. start() sets
 * up an easy handle and stores its Try under that handle; poll() advances the transfers, whose
 * bytes go through State::receive() straight into the Download, and returns the attempts that
 * ended. Nothing is retried here: poll() only classifies a failure as passing or too large, and
 * the caller decides what follows. An easy handle and its Try belong together from start() until
 * poll() or the destructor disposes of them.
 */
#include "engine/assets/NetworkDownloads.h"

#include <algorithm>
#include <climits>
#include <map>

#include "engine/assets/CurlLibrary.h"

namespace engine {

namespace {

/// Whether a failed try may succeed when made again: the network or the server had trouble,
/// rather than the request being wrong (a refused certificate, a 404).
bool isPassingFailure(const CurlLibrary& curl, CURL* easy, CURLcode result) {
    // A refused certificate has its own code and falls to the default, as does the write error
    // that receive() causes at the size limit.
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
            curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // So 503, 408 (request timeout) and 429 (too many requests) are worth another try,
            // while 404 is not.
            return status >= 500 || status == 408 || status == 429;
        }
        default:
            return false;
    }
}

/// libcurl, once a multi handle exists (it was loaded to make it).
const CurlLibrary& loadedCurl() {
    return *CurlLibrary::shared().value();
}

/// One try on the multi handle.
struct Try {
    // Shares ownership, so the Download outlives the callbacks that write to it.
    std::shared_ptr<Download> download;
    uint64_t maxBytes = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace

struct NetworkDownloads::State {
    /// libcurl's multi handle, made with the first try.
    CURLM* multi = nullptr;
    /// Tries on the multi handle, by their easy handle.
    std::map<CURL*, std::unique_ptr<Try>> tries;

    static size_t receive(char* data, size_t size, size_t count, void* target) {
        auto* one = static_cast<Try*>(target);
        // Returning less than was offered ends the transfer with a write error.
        return one->download->append(data, size * count, one->maxBytes) ? size * count : 0;
    }
};

NetworkDownloads::NetworkDownloads() : m_state(std::make_unique<State>()) {}

NetworkDownloads::~NetworkDownloads() {
    // The handles go before m_state is destroyed, because they still point into the Try objects it
    // owns.
    for (auto& [easy, one] : m_state->tries) {
        loadedCurl().multiRemoveHandle(m_state->multi, easy);
        loadedCurl().easyCleanup(easy);
    }
    if (m_state->multi != nullptr) {
        loadedCurl().multiCleanup(m_state->multi);
    }
}

NetworkDownloads::Start NetworkDownloads::start(std::shared_ptr<Download> download,
                                                const std::string& encodedUrl, uint64_t maxBytes,
                                                const Settings& settings) {
    Result<const CurlLibrary*> library = CurlLibrary::shared();
    if (!library) {
        return {false, library.error()};
    }
    const CurlLibrary& curl = **library;
    // Made once and reused by later tries; a failed attempt leaves it null, to be made by the next
    // start().
    if (m_state->multi == nullptr) {
        m_state->multi = curl.multiInit();
    }
    CURL* easy = curl.easyInit();
    if (easy == nullptr || m_state->multi == nullptr) {
        if (easy != nullptr) {
            curl.easyCleanup(easy);
        }
        return {};
    }
    auto one = std::make_unique<Try>();
    one->download = std::move(download);
    one->maxBytes = maxBytes;
    curl.easySetopt(easy, CURLOPT_URL, encodedUrl.c_str());
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect to plain http is refused too, not just a first URL that uses it.
    curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(easy, CURLOPT_MAXREDIRS, 5L);
    // Turns a status of 400 or more into CURLE_HTTP_RETURNED_ERROR. Without it an error page would
    // be stored as the file's contents, and isPassingFailure() would never see the status.
    curl.easySetopt(easy, CURLOPT_FAILONERROR, 1L);
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
    // Together with the next option: less than 1 byte per second for stallSeconds ends the try as
    // CURLE_OPERATION_TIMEDOUT, a passing failure. There is no limit on the total time, so a slow
    // transfer that keeps moving goes on.
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_TIME, settings.stallSeconds);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Refused up front when the server announces the size; the write callback also counts.
    curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                    static_cast<curl_off_t>(std::min<uint64_t>(maxBytes, INT64_MAX)));
    if (settings.caFile) {
        curl.easySetopt(easy, CURLOPT_CAINFO, settings.caFile->c_str());
    }
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, State::receive);
    curl.easySetopt(easy, CURLOPT_ERRORBUFFER, one->errorBuffer);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, one.get());
    if (curl.multiAddHandle(m_state->multi, easy) != CURLM_OK) {
        curl.easyCleanup(easy);
        return {};
    }
    // Moving the unique_ptr leaves the Try at its address, so the pointers given to libcurl above
    // stay valid.
    m_state->tries.emplace(easy, std::move(one));
    return {true, {}};
}

std::vector<NetworkDownloads::Ended> NetworkDownloads::poll() {
    std::vector<Ended> ended;
    // Also covers the time before the first start(), when libcurl may not be loaded and
    // loadedCurl() could not be used.
    if (m_state->tries.empty()) {
        return ended;
    }
    const CurlLibrary& curl = loadedCurl();
    int running = 0;
    curl.multiPerform(m_state->multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl.multiInfoRead(m_state->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        // Both values are copied out because the message becomes invalid once the handle is
        // removed below.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto found = m_state->tries.find(easy);
        if (found != m_state->tries.end()) {
            Try& one = *found->second;
            Ended end;
            // A plain pointer: erasing the Try drops its share of the Download, so the caller must
            // hold its own to use this.
            end.download = one.download.get();
            if (result != CURLE_OK) {
                end.detail =
                    one.errorBuffer[0] != '\0' ? one.errorBuffer : curl.easyStrerror(result);
                // Two ways to be too large: receive() stopped the transfer, which libcurl reports
                // as a mere write error, or the announced size was over the limit.
                end.tooLarge = one.download->m_tooLarge || result == CURLE_FILESIZE_EXCEEDED;
                // Needs the easy handle for the HTTP status, so it comes before the cleanup.
                end.passing = isPassingFailure(curl, easy, result);
            }
            ended.push_back(std::move(end));
            m_state->tries.erase(found);
        }
        curl.multiRemoveHandle(m_state->multi, easy);
        curl.easyCleanup(easy);
    }
    return ended;
}

}  // namespace engine
