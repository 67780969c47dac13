#pragma once

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

namespace engine {

/// Stops a request of the browser's fetch API and frees it. Closing alone would not stop a
/// request in flight: its browser request would go on and write into the freed fetch. Aborted
/// first, it ends at once (the abort reaches the fetch while it still exists, and may run its
/// error callback before this returns: callers mark their request ended first), and the close
/// then reports nothing.
inline void abortAndClose(emscripten_fetch_t* fetch) {
    // clang-format off
    EM_ASM({
        var request = Fetch.xhrs[$0 - 1];
        if (request) request.abort();
    }, fetch->id);
    // clang-format on
    emscripten_fetch_close(fetch);
}

}  // namespace engine
