// A page program for the browser tests: opens the bundles its arguments name, each given as its
// URL and the most bytes its download may take, through the Downloader and BundleRequest as the
// game does, polled once per animation frame. It writes a line for each bundle as it ends,
// "bundle URL loaded: N entries" or "bundle URL failed: WHY", and "all bundles ended" last.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleRequest.h"
#include "engine/assets/Downloader.h"

namespace {

struct Fetching {
    engine::Downloader downloader;
    std::vector<std::shared_ptr<engine::BundleRequest>> waiting;
};

void frame(void* state) {
    auto& fetching = *static_cast<Fetching*>(state);
    fetching.downloader.poll();
    for (auto it = fetching.waiting.begin(); it != fetching.waiting.end();) {
        engine::BundleRequest& request = **it;
        if (!request.isDone()) {
            ++it;
            continue;
        }
        if (request.error().empty()) {
            std::printf("bundle %s loaded: %zu entries\n", request.url().c_str(),
                        request.bundle()->entryNames().size());
        } else {
            std::printf("bundle %s failed: %s\n", request.url().c_str(), request.error().c_str());
        }
        it = fetching.waiting.erase(it);
    }
    if (fetching.waiting.empty()) {
        std::printf("all bundles ended\n");
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main(int argc, char** argv) {
    static Fetching fetching;
    for (int i = 1; i + 1 < argc; i += 2) {
        const uint64_t maxBytes = std::stoull(argv[i + 1]);
        fetching.waiting.push_back(
            engine::BundleRequest::download(fetching.downloader, "fetched", argv[i], maxBytes));
    }
    emscripten_set_main_loop_arg(frame, &fetching, 0, 0);
    return 0;
}
