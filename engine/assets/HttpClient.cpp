/*
 * Runs HTTP requests through one libcurl multi handle and hands the results back in starting
 * order. start() fills an Exchange, whose address libcurl gets as user data, and queues it;
 * refuse() queues one that is already done. poll() first has collectEnded() drive the transfers,
 * during which receiveBody() and receiveHeader() fill the result and ended() marks finished
 * exchanges done. It then delivers from the front of the queue up to the first exchange still
 * running. A failure to start travels the same way, so callers learn of it through the handler.
 */
#include "engine/assets/HttpClient.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/assets/CurlLibrary.h"

namespace engine {

// Held by unique_ptr because libcurl keeps pointers to this object, its errorText and its
// request's body until release(): it must not move or be freed before that.
struct HttpClient::Exchange {
    Id id = 0;
    HttpRequest request;
    Handler handler;
    std::function<void()> then;
    HttpResult result;
    bool done = false;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    /// Whether the system's bundle of authorities was there to be trusted.
    bool systemBundle = false;
};

namespace {

/// libcurl, once an exchange has been started with it.
const CurlLibrary& loadedCurl() {
    // value() needs a successful load, so callers first make sure that a multi handle, an easy
    // handle or a header list exists.
    return *CurlLibrary::shared().value();
}

/// The system's bundle of trusted authorities: the file SSL_CERT_FILE names, as for every
/// OpenSSL program, or else the one libcurl was built to read (on Debian
/// /etc/ssl/certs/ca-certificates.crt, from the package ca-certificates).
std::string systemCaBundle(const CurlLibrary& curl, CURL* easy) {
    // An empty SSL_CERT_FILE counts as unset.
    if (const char* named = std::getenv("SSL_CERT_FILE"); named != nullptr && *named != '\0') {
        return named;
    }
    char* builtIn = nullptr;
    if (curl.easyGetinfo(easy, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn != nullptr) {
        return builtIn;
    }
    return {};
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    // The exchanges go first, since libcurl wants easy handles removed before their multi handle
    // is cleaned up.
    cancelAll();
    if (m_multi != nullptr) {
        loadedCurl().multiCleanup(m_multi);
    }
}

size_t HttpClient::receiveBody(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    HttpResult& result = exchange->result;
    // The limit itself is allowed: with 1048576 as the limit and 1048570 bytes stored, a piece of
    // 6 fits and one of 7 is refused whole. The bytes stored earlier stay in the body.
    if (result.body.size() + bytes > exchange->request.maxReplyBytes) {
        result.tooLong = true;
        return 0;  // ends the transfer with a write error
    }
    result.body.append(data, bytes);
    return bytes;
}

size_t HttpClient::receiveHeader(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 500 Internal Server Error\r\n": the reason follows the second blank.
        const size_t first = line.find(' ');
        // In the line above the blanks stand at 8 and 12, so the reason starts at 13. A line
        // without a second blank gives an empty reason.
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        std::string_view reason =
            second == std::string_view::npos ? std::string_view() : line.substr(second + 1);
        while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) {
            reason.remove_suffix(1);
        }
        // Each status line overwrites the reason, so a final answer replaces an interim one such
        // as 100 Continue.
        exchange->result.reason = std::string(reason);
    }
    return size * count;
}

HttpClient::Id HttpClient::start(HttpRequest request, Handler handler) {
    auto exchange = std::make_unique<Exchange>();
    exchange->id = m_nextId++;
    exchange->request = std::move(request);
    exchange->handler = std::move(handler);
    // This may already mark the exchange done; it is queued all the same, so that the handler
    // hears of the failure in poll().
    begin(*exchange);
    const Id id = exchange->id;
    m_exchanges.push_back(std::move(exchange));
    return id;
}

HttpClient::Id HttpClient::refuse(std::string reason, Handler handler) {
    auto exchange = std::make_unique<Exchange>();
    exchange->id = m_nextId++;
    exchange->handler = std::move(handler);
    exchange->result.notStarted = std::move(reason);
    exchange->done = true;
    const Id id = exchange->id;
    m_exchanges.push_back(std::move(exchange));
    return id;
}

void HttpClient::begin(Exchange& exchange) {
    const Result<const CurlLibrary*> library = CurlLibrary::shared();
    if (!library) {
        exchange.result.notStarted = library.error();
        exchange.done = true;
        return;
    }
    const CurlLibrary& curl = **library;
    // One multi handle serves all exchanges. If making it fails it stays null, and the next
    // start() tries again.
    if (m_multi == nullptr) {
        m_multi = curl.multiInit();
    }
    exchange.easy = curl.easyInit();
    if (m_multi == nullptr || exchange.easy == nullptr) {
        release(exchange);
        exchange.result.notStarted = "no HTTP session could be made";
        exchange.done = true;
        return;
    }
    const HttpRequest& request = exchange.request;
    CURL* easy = exchange.easy;
    for (const std::string& line : request.headerLines) {
        exchange.headers = curl.slistAppend(exchange.headers, line.c_str());
    }
    // ended() finds its way back from the easy handle to the exchange through this pointer.
    curl.easySetopt(easy, CURLOPT_PRIVATE, &exchange);
    curl.easySetopt(easy, CURLOPT_URL, request.url.c_str());
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, request.protocols.c_str());
    // A redirect is not followed: its 3xx status comes back as the result. A 404 also ends as
    // CURLE_OK here, so callers must look at the status as well as the code.
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals, which belong to the whole process, for its timeouts.
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's bundle is read only when it is there: without it libcurl would refuse every
    // exchange ("error setting certificate file"), even one that the trust hook's authorities
    // vouch for, which are then the only ones trusted.
    const std::string bundle = systemCaBundle(curl, easy);
    // With an error_code, a path that cannot be examined counts as no bundle instead of raising an
    // error.
    std::error_code missing;
    exchange.systemBundle = !bundle.empty() && std::filesystem::is_regular_file(bundle, missing);
    curl.easySetopt(easy, CURLOPT_CAINFO, exchange.systemBundle ? bundle.c_str() : nullptr);
    if (request.trustHook != nullptr) {
        curl.easySetopt(easy, CURLOPT_SSL_CTX_FUNCTION, request.trustHook);
        curl.easySetopt(easy, CURLOPT_SSL_CTX_DATA, &exchange.request.trustData);
    }
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, exchange.headers);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &exchange);
    curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl.easySetopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl.easySetopt(easy, CURLOPT_ERRORBUFFER, exchange.errorText);
    if (request.post) {
        curl.easySetopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes; without it libcurl would stop at the
        // first one. The body is not copied by POSTFIELDS, so it must stay unchanged until
        // release().
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // Adding the handle moves no data yet; the transfer advances in collectEnded().
    if (curl.multiAddHandle(m_multi, easy) != CURLM_OK) {
        release(exchange);
        exchange.result.notStarted = "the HTTP session refused the request";
        exchange.done = true;
    }
}

void HttpClient::release(Exchange& exchange) {
    // An exchange that never got a handle ends here, before loadedCurl(), which would have no
    // library to return if loading had failed. This also makes a second release() harmless.
    if (exchange.easy == nullptr && exchange.headers == nullptr) {
        return;
    }
    const CurlLibrary& curl = loadedCurl();
    if (exchange.easy != nullptr) {
        if (m_multi != nullptr) {
            curl.multiRemoveHandle(m_multi, exchange.easy);
        }
        curl.easyCleanup(exchange.easy);
        exchange.easy = nullptr;
    }
    // Freed after the easy handle, which refers to this list without owning it.
    curl.slistFreeAll(exchange.headers);
    exchange.headers = nullptr;
}

void HttpClient::poll() {
    if (m_delivering) {
        return;  // a handler polled: the outer poll goes on delivering
    }
    collectEnded();
    m_delivering = true;
    // Clears the flag also when a handler raises an error; otherwise each later poll() would
    // return at once.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_delivering};
    // With exchanges 1, 2 and 3 queued and 1 and 3 done, this delivers 1 and stops; 3 waits until
    // 2 is done.
    while (!m_exchanges.empty() && m_exchanges.front()->done) {
        // Taken off the queue before its handler runs, so that the handler can start or cancel
        // exchanges without destroying the one being delivered.
        std::unique_ptr<Exchange> exchange = std::move(m_exchanges.front());
        m_exchanges.pop_front();
        // The destructor runs the follow-up when the handler returns or raises. It must not raise
        // itself, since an error leaving a destructor ends the program.
        struct Then {
            std::function<void()> run;
            ~Then() {
                if (run) {
                    run();
                }
            }
        } then{std::move(exchange->then)};
        if (exchange->handler) {
            exchange->handler(std::move(exchange->result));
        }
    }
}

void HttpClient::collectEnded() {
    if (m_multi == nullptr) {
        return;
    }
    const CurlLibrary& curl = loadedCurl();
    int running = 0;
    curl.multiPerform(m_multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl.multiInfoRead(m_multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            // The message is invalid after this call, because release() removes its handle from
            // the multi handle.
            ended(message->easy_handle, message->data.result);
        }
    }
}

void HttpClient::ended(CURL* easy, CURLcode code) {
    const CurlLibrary& curl = loadedCurl();
    char* slot = nullptr;
    curl.easyGetinfo(easy, CURLINFO_PRIVATE, &slot);
    auto* exchange = reinterpret_cast<Exchange*>(slot);
    if (exchange == nullptr) {
        return;
    }
    HttpResult& result = exchange->result;
    long requestBytes = 0;
    curl.easyGetinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    // Stays false when the connection failed before the request went out, for example during the
    // TLS handshake.
    result.sent = requestBytes > 0;
    result.code = code;
    if (code != CURLE_OK) {
        // errorText holds the more specific message, but libcurl does not fill it for every error.
        result.error =
            exchange->errorText[0] != '\0' ? exchange->errorText : curl.easyStrerror(code);
        if (code == CURLE_PEER_FAILED_VERIFICATION && !exchange->systemBundle) {
            result.error +=
                " (this system has no bundle of certificate authorities, from the package "
                "ca-certificates, and no other authority given vouches for the server)";
        }
    }
    // Read before release() destroys the handle; the status is 0 when no answer arrived.
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    release(*exchange);
    exchange->done = true;
}

void HttpClient::wait(int milliseconds) {
    // Without a multi handle there is no transfer to wait for, so this returns at once rather than
    // sleeping.
    if (m_multi == nullptr) {
        return;
    }
    int ready = 0;
    loadedCurl().multiWait(m_multi, nullptr, 0, milliseconds, &ready);
}

}  // namespace engine

// The shared bookkeeping, now that Exchange is complete.
#include "engine/assets/HttpClientExchanges.inl"
