#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// One HTTP exchange as a caller describes it.
struct HttpRequest {
    std::string url;
    /// POST `body` when set, GET otherwise.
    bool post = false;
    std::string body;
    /// Whole header lines ("Name: value"), sent in this order.
    std::vector<std::string> headerLines;
    /// The schemes that may be fetched, as libcurl names them ("https").
    std::string protocols = "https";
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    /// Largest body read; a longer answer ends the exchange with `tooLong`.
    size_t maxReplyBytes = 1 << 20;
    /// Called with the TLS context before the handshake, and `trustData` as its user data
    /// (the client keeps its own copy of the text for the exchange's whole life). The
    /// authorities it adds are trusted beside the system's bundle (the file SSL_CERT_FILE
    /// names, else libcurl's own), or alone on a system that has none.
    curl_ssl_ctx_callback trustHook = nullptr;
    std::string trustData;
};

/// How an exchange ended.
struct HttpResult {
    /// Why the exchange could not even start (libcurl missing, a refused request), or empty.
    std::string notStarted;
    /// libcurl's result and its description when it is not CURLE_OK.
    CURLcode code = CURLE_OK;
    std::string error;
    long status = 0;
    /// The reason phrase of the last status line, e.g. "Internal Server Error".
    std::string reason;
    std::string body;
    /// The body grew past the request's limit.
    bool tooLong = false;
    /// Whether any byte of the request left this machine.
    bool sent = false;
};

/// HTTP exchanges on libcurl's multi interface without threads: the owner polls once per
/// frame, the transfers advance as far as they can without waiting, and the handlers of ended
/// exchanges run inside poll(), on the polling thread, in the order the exchanges were
/// started (an ended exchange waits for the ones started before it). No handler ever runs
/// inside start(). libcurl is loaded with the first exchange.
class HttpClient {
public:
    using Handler = std::function<void(HttpResult)>;
    /// Names a started exchange; 0 is never used.
    using Id = uint64_t;

    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    /// Exchanges still running are dropped; their handlers never run.
    ~HttpClient();

    /// Starts the exchange; its handler runs in a later poll().
    Id start(HttpRequest request, Handler handler);
    /// An exchange that ends at once as not started, for a request its caller refused; its
    /// handler runs in a later poll(), in order with the others.
    Id refuse(std::string reason, Handler handler);
    /// Runs `then` right after the exchange's handler, also when the handler raises an error;
    /// false when the id names no pending exchange.
    bool afterDelivery(Id id, std::function<void()> then);
    /// Drops an exchange that has not been delivered; its handler never runs. False when the
    /// id names none.
    bool cancel(Id id);
    /// Drops every exchange.
    void cancelAll();

    /// Advances every transfer without blocking and runs the handlers that are due. A handler
    /// that raises an error ends this poll with it; the exchanges after it stay queued.
    void poll();
    /// Blocks until a transfer has something to do or `milliseconds` pass; for tools and
    /// tests that have no frame loop.
    void wait(int milliseconds);
    /// Whether the exchange's handler has not run yet (nor been cancelled).
    bool isPending(Id id) const;
    /// Exchanges whose handler has not run yet.
    size_t pending() const { return m_exchanges.size(); }

private:
    struct Exchange;

    static size_t receiveBody(char* data, size_t size, size_t count, void* user);
    static size_t receiveHeader(char* data, size_t size, size_t count, void* user);
    void begin(Exchange& exchange);
    void collectEnded();
    void ended(CURL* easy, CURLcode code);
    void release(Exchange& exchange);

    CURLM* m_multi = nullptr;
    Id m_nextId = 1;
    std::deque<std::unique_ptr<Exchange>> m_exchanges;
    bool m_delivering = false;
};

}  // namespace engine
