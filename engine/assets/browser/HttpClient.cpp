// The HTTP client of the browser build, on the browser's own requests (emscripten's fetch
// API): the page's trust decides which servers are good (a trust hook has nothing to add to),
// the cross-origin rules of the browser apply, and the answers arrive between frames. What
// callers see is the desktop client's: exchanges answered in the order they were started, the
// request's time limit, the size cap, and libcurl's codes and texts for the same failures.

#include "engine/assets/HttpClient.h"
#include "engine/assets/browser/FetchAbort.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace engine {

namespace {

/// What the browser's callbacks fill in for one exchange.
struct FetchState {
    HttpResult result;
    bool done = false;
    emscripten_fetch_t* fetch = nullptr;
    size_t maxReplyBytes = 0;
    long totalTimeoutMs = 0;
    double startedMs = 0;
};

}  // namespace

struct HttpClient::Exchange {
    Id id = 0;
    HttpRequest request;
    Handler handler;
    std::function<void()> then;
    FetchState state;
    /// The header lines as the fetch API takes them: name, value, ..., nullptr.
    std::vector<std::string> headerParts;
    std::vector<const char*> headerTable;
};

namespace {

/// The scheme of `url` ("https"), or empty.
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find("://");
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

/// Whether `scheme` is one of the request's allowed schemes ("https" or "http,https").
bool schemeAllowed(const std::string& scheme, const std::string& allowed) {
    size_t start = 0;
    while (start <= allowed.size()) {
        const size_t comma = allowed.find(',', start);
        const size_t end = comma == std::string::npos ? allowed.size() : comma;
        if (!scheme.empty() && allowed.compare(start, end - start, scheme) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

/// Splits "Name: value" into the two texts the fetch API takes.
void addHeader(std::vector<std::string>& parts, const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return;
    }
    size_t valueStart = colon + 1;
    while (valueStart < line.size() && line[valueStart] == ' ') {
        ++valueStart;
    }
    if (valueStart == line.size()) {
        return;  // "Name:" alone sends no such header, as libcurl reads it
    }
    parts.push_back(line.substr(0, colon));
    parts.push_back(line.substr(valueStart));
}

FetchState& stateOf(emscripten_fetch_t* fetch) {
    return *static_cast<FetchState*>(fetch->userData);
}

constexpr const char* kTooLongText = "Failed writing received data to disk/application";

// The fetch API's callbacks, run by the browser between frames.

void finished(emscripten_fetch_t* fetch) {
    FetchState& state = stateOf(fetch);
    if (state.fetch != fetch) {
        return;  // stopped here: the exchange ended already (too long, or released)
    }
    HttpResult& result = state.result;
    result.status = fetch->status;
    result.reason = fetch->statusText;
    if (fetch->status == 0) {
        // No answer: the browser names no cause (a refused connection, a name not found,
        // a certificate not trusted and a page not allowed all look alike), only the time
        // tells a time-out.
        const bool timedOut =
            emscripten_get_now() - state.startedMs >= static_cast<double>(state.totalTimeoutMs);
        result.code = timedOut ? CURLE_OPERATION_TIMEDOUT : CURLE_COULDNT_CONNECT;
        result.error = timedOut ? "Timeout was reached" : "Couldn't connect to server";
        result.sent = timedOut;
    } else if (fetch->numBytes > state.maxReplyBytes) {
        result.tooLong = true;
        result.code = CURLE_WRITE_ERROR;
        result.error = kTooLongText;
        result.sent = true;
    } else {
        result.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        result.sent = true;
    }
    state.fetch = nullptr;
    state.done = true;
    emscripten_fetch_close(fetch);
}

/// A body that grows past the cap ends the exchange as the desktop client's does.
void progressed(emscripten_fetch_t* fetch) {
    FetchState& state = stateOf(fetch);
    if (state.fetch != fetch) {
        return;
    }
    const uint64_t seen =
        std::max<uint64_t>(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
    if (seen <= state.maxReplyBytes) {
        return;
    }
    state.result.tooLong = true;
    state.result.code = CURLE_WRITE_ERROR;
    state.result.error = kTooLongText;
    state.result.sent = true;
    state.result.status = fetch->status;
    state.fetch = nullptr;
    state.done = true;
    abortAndClose(fetch);
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    cancelAll();
}

HttpClient::Id HttpClient::start(HttpRequest request, Handler handler) {
    auto exchange = std::make_unique<Exchange>();
    exchange->id = m_nextId++;
    exchange->request = std::move(request);
    exchange->handler = std::move(handler);
    begin(*exchange);
    const Id id = exchange->id;
    m_exchanges.push_back(std::move(exchange));
    return id;
}

HttpClient::Id HttpClient::refuse(std::string reason, Handler handler) {
    auto exchange = std::make_unique<Exchange>();
    exchange->id = m_nextId++;
    exchange->handler = std::move(handler);
    exchange->state.result.notStarted = std::move(reason);
    exchange->state.done = true;
    const Id id = exchange->id;
    m_exchanges.push_back(std::move(exchange));
    return id;
}

void HttpClient::begin(Exchange& exchange) {
    const HttpRequest& request = exchange.request;
    const std::string scheme = schemeOf(request.url);
    FetchState& state = exchange.state;
    if (!schemeAllowed(scheme, request.protocols)) {
        state.result.code = CURLE_UNSUPPORTED_PROTOCOL;
        state.result.error = "Protocol \"" + scheme + "\" not supported or disabled in libcurl";
        state.done = true;
        return;
    }
    for (const std::string& line : request.headerLines) {
        addHeader(exchange.headerParts, line);
    }
    for (const std::string& part : exchange.headerParts) {
        exchange.headerTable.push_back(part.c_str());
    }
    exchange.headerTable.push_back(nullptr);

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, request.post ? "POST" : "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned long>(request.totalTimeoutMs);
    attributes.requestHeaders = exchange.headerTable.data();
    if (request.post) {
        attributes.requestData = request.body.data();
        attributes.requestDataSize = request.body.size();
    }
    state.maxReplyBytes = request.maxReplyBytes;
    state.totalTimeoutMs = request.totalTimeoutMs;
    attributes.userData = &state;
    attributes.onsuccess = &finished;
    attributes.onerror = &finished;
    attributes.onprogress = &progressed;
    state.startedMs = emscripten_get_now();
    state.fetch = emscripten_fetch(&attributes, request.url.c_str());
    if (state.fetch == nullptr) {
        state.result.notStarted = "the browser refused the request";
        state.done = true;
    }
}

void HttpClient::release(Exchange& exchange) {
    if (emscripten_fetch_t* fetch = exchange.state.fetch) {
        // Marked ended first: the abort may run the error callback before it returns.
        exchange.state.fetch = nullptr;
        abortAndClose(fetch);
    }
}

void HttpClient::poll() {
    if (m_delivering) {
        return;  // a handler polled: the outer poll goes on delivering
    }
    m_delivering = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_delivering};
    while (!m_exchanges.empty() && m_exchanges.front()->state.done) {
        std::unique_ptr<Exchange> exchange = std::move(m_exchanges.front());
        m_exchanges.pop_front();
        struct Then {
            std::function<void()> run;
            ~Then() {
                if (run) {
                    run();
                }
            }
        } then{std::move(exchange->then)};
        if (exchange->handler) {
            exchange->handler(std::move(exchange->state.result));
        }
    }
}

void HttpClient::wait(int /*milliseconds*/) {
    // A page cannot block: the browser delivers the answers between frames.
}

}  // namespace engine

// The shared bookkeeping, now that Exchange is complete.
#include "engine/assets/HttpClientExchanges.inl"
