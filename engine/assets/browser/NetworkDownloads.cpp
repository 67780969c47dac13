// The https tries of the browser build, on the browser's own requests (emscripten's fetch API):
// the page's trust decides which servers are good (a CA file has no meaning here), and the
// answers arrive between frames, to be collected when the Downloader polls. What the Downloader
// sees is the desktop's: the size limit enforced while bytes arrive, a try that moves no byte
// for the stall time ended, libcurl's texts for the same failures and the same ones deemed
// passing.

#include "engine/assets/NetworkDownloads.h"
#include "engine/assets/browser/FetchAbort.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>

namespace engine {

namespace {

/// One request in flight, or ended and waiting for the next poll.
struct Try {
    std::shared_ptr<Download> download;
    uint64_t maxBytes = 0;
    double stallMs = 0;
    /// When a byte last arrived (or the request started), by the browser's clock.
    double lastProgressMs = 0;
    uint64_t seenBytes = 0;
    emscripten_fetch_t* fetch = nullptr;
    bool done = false;
    NetworkDownloads::Ended ended;
};

Try& tryOf(emscripten_fetch_t* fetch) {
    return *static_cast<Try*>(fetch->userData);
}

/// Ends the request with `detail`; a running one is stopped.
void end(Try& one, std::string detail, bool passing) {
    one.ended.download = one.download.get();
    one.ended.detail = std::move(detail);
    one.ended.passing = passing;
    one.done = true;
    if (one.fetch != nullptr) {
        emscripten_fetch_t* fetch = one.fetch;
        one.fetch = nullptr;
        abortAndClose(fetch);
    }
}

void endTooLarge(Try& one) {
    one.ended.tooLarge = true;
    end(one, "Failed writing received data to disk/application", false);
}

/// Whether an answer with this status may be right on another try, as on the desktop.
bool isPassingStatus(unsigned short status) {
    return status >= 500 || status == 408 || status == 429;
}

}  // namespace

struct NetworkDownloads::State {
    /// Stable addresses: the browser's callbacks hold them.
    std::list<Try> tries;

    /// Keeps what arrived in the try's Download; false (nothing kept) past its size limit.
    static bool keep(Try& one, const char* data, uint64_t size) {
        return size <= one.maxBytes &&
               one.download->append(data, static_cast<size_t>(size), one.maxBytes);
    }

    // The fetch API's callbacks, run by the browser between frames.

    static void succeeded(emscripten_fetch_t* fetch) {
        Try& one = tryOf(fetch);
        if (one.done) {
            return;
        }
        if (!keep(one, fetch->data, fetch->numBytes)) {
            endTooLarge(one);
            return;
        }
        end(one, {}, false);
    }

    static void failed(emscripten_fetch_t* fetch) {
        Try& one = tryOf(fetch);
        if (one.done) {
            return;  // stopped here: the try has ended already
        }
        if (fetch->status == 0) {
            // No answer: the browser names no cause (a refused connection, a name not found, a
            // certificate not trusted and a redirect to plain http all look alike).
            end(one, "Couldn't connect to server", true);
            return;
        }
        end(one, "The requested URL returned error: " + std::to_string(fetch->status),
            isPassingStatus(fetch->status));
    }

    /// Counts what has arrived: past the limit (or announced past it) the request ends at once.
    static void progressed(emscripten_fetch_t* fetch) {
        Try& one = tryOf(fetch);
        if (one.done) {
            return;
        }
        const uint64_t arrived = fetch->dataOffset + fetch->numBytes;
        if (arrived > one.seenBytes) {
            one.seenBytes = arrived;
            one.lastProgressMs = emscripten_get_now();
        }
        if (std::max<uint64_t>(fetch->totalBytes, arrived) > one.maxBytes) {
            endTooLarge(one);
        }
    }
};

NetworkDownloads::NetworkDownloads() : m_state(std::make_unique<State>()) {}

NetworkDownloads::~NetworkDownloads() {
    for (Try& one : m_state->tries) {
        if (one.fetch != nullptr) {
            abortAndClose(one.fetch);
            one.fetch = nullptr;
        }
    }
}

NetworkDownloads::Start NetworkDownloads::start(std::shared_ptr<Download> download,
                                                const std::string& encodedUrl, uint64_t maxBytes,
                                                const Settings& settings) {
    Try& one = m_state->tries.emplace_back();
    one.download = std::move(download);
    one.maxBytes = maxBytes;
    one.stallMs = static_cast<double>(settings.stallSeconds) * 1000.0;
    one.lastProgressMs = emscripten_get_now();

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.userData = &one;
    attributes.onsuccess = &State::succeeded;
    attributes.onerror = &State::failed;
    attributes.onprogress = &State::progressed;
    one.fetch = emscripten_fetch(&attributes, encodedUrl.c_str());
    if (one.fetch == nullptr) {
        m_state->tries.pop_back();
        return {false, "the browser refused the request"};
    }
    return {true, {}};
}

std::vector<NetworkDownloads::Ended> NetworkDownloads::poll() {
    std::vector<Ended> ended;
    const double now = emscripten_get_now();
    for (auto it = m_state->tries.begin(); it != m_state->tries.end();) {
        if (!it->done && now - it->lastProgressMs >= it->stallMs) {
            end(*it,
                "Operation too slow. Less than 1 bytes/sec transferred the last " +
                    std::to_string(static_cast<long>(it->stallMs / 1000.0)) + " seconds",
                true);
        }
        if (it->done) {
            ended.push_back(std::move(it->ended));
            it = m_state->tries.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

}  // namespace engine
