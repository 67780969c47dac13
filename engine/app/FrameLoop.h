#pragma once

#include <functional>

namespace engine {

/// Drives the windowed frame loop the platform's way. On the desktop the loop is the
/// program's own: a pass, then a wait for events or for the next frame's time. A browser
/// cannot block: it calls one pass per animation frame and skips the frames in which nothing
/// would change. Headless runs need neither: the App runs their passes back to back.
class FrameLoop {
public:
    struct Passes {
        /// Polls events and runs one frame; false once the loop is over.
        std::function<bool()> pass;
        /// Real seconds nothing needs a frame when no event comes: 0 while anything moves.
        std::function<double()> idleSeconds;
        /// The desktop's wait before the next pass (events or the frame budget).
        std::function<void()> wait;
    };

    /// Runs the passes until one returns false. In a browser this hands the loop to the page
    /// and does not return.
    static void run(Passes passes);
};

}  // namespace engine
