/*
 * Alternates pass and wait on the caller's thread, with no wait after the last pass.
 */
#include "engine/app/FrameLoop.h"

namespace engine {

void FrameLoop::run(Passes passes) {
    while (passes.pass()) {
        passes.wait();
    }
}

}  // namespace engine
