// The browser's frame loop: one pass per animation frame, called by the browser, with the
// loop's state in static storage: the page calls the passes long after run() was left. A
// frame in which nothing moves, no event came and no task is due runs nothing.

#include "engine/app/FrameLoop.h"

#include <SDL.h>
#include <emscripten.h>

#include <memory>

namespace engine {

namespace {

struct BrowserLoop {
    FrameLoop::Passes passes;
    /// When the next pass is due without an event, in the page's milliseconds.
    double nextDueMs = 0;
};

std::unique_ptr<BrowserLoop>& runningLoop() {
    static std::unique_ptr<BrowserLoop> loop;
    return loop;
}

bool eventWaiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void animationFrame(void* state) {
    auto* loop = static_cast<BrowserLoop*>(state);
    const double now = emscripten_get_now();
    if (now < loop->nextDueMs && !eventWaiting()) {
        return;
    }
    const bool more = loop->passes.pass();
    // For the page, its tests and its measurements: the frames the game ran, of those the
    // browser offered, and how long each took.
    EM_ASM(
        {
            Module.gameFrames = (Module.gameFrames || 0) + 1;
            if (Module.onGameFrame) {
                Module.onGameFrame($0);
            }
        },
        emscripten_get_now() - now);
    if (!more) {
        emscripten_cancel_main_loop();
        // The page learns that the game has ended (its exit page, say) and shows so.
        EM_ASM({
            if (Module.onGameEnded) {
                Module.onGameEnded();
            }
        });
        return;
    }
    loop->nextDueMs = emscripten_get_now() + loop->passes.idleSeconds() * 1000.0;
}

}  // namespace

void FrameLoop::run(Passes passes) {
    runningLoop() = std::make_unique<BrowserLoop>(BrowserLoop{std::move(passes), 0});
    // 0 frames a second: the browser's own animation frames. The call returns to the page by
    // an exception that leaves the program's stack in place (no destructor runs), so what the
    // caller's frame holds stays alive for the passes.
    emscripten_set_main_loop_arg(&animationFrame, runningLoop().get(), 0, 1);
}

}  // namespace engine
