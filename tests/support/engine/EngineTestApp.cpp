/*
 * Builds a headless app and steps it by hand in frames of 1/60 s, so a test decides how many
 * frames pass; runUntil tests its condition between those steps.
 */
#include "support/engine/EngineTestApp.h"

#include <sstream>

namespace testing_support {

EngineTestApp::EngineTestApp(engine::AppOptions options) {
    engine::Log::setConsoleEnabled(false);
    options.headless = true;
    if (!options.dataDir) {
        options.dataDir = m_folder.path();
    }
    m_app = std::make_unique<engine::App>(std::move(options));
}

void EngineTestApp::frames(int count) {
    for (int i = 0; i < count; ++i) {
        m_app->step(1.0 / 60.0);
    }
}

testing::AssertionResult EngineTestApp::runUntil(const std::function<bool()>& done, int limit) {
    for (int frame = 0; frame < limit; ++frame) {
        if (done()) {
            return testing::AssertionSuccess();
        }
        frames(1);
    }
    // The last frame may have met the condition, so it is checked once more; a limit of 0 runs no
    // frame yet still checks once.
    if (done()) {
        return testing::AssertionSuccess();
    }
    // AssertionResult streams doubles at full precision; a bound reads better rounded.
    std::ostringstream seconds;
    seconds << limit / 60.0;
    return testing::AssertionFailure()
           << "did not hold within " << limit << " frames (" << seconds.str() << " s of game time)";
}

}  // namespace testing_support
