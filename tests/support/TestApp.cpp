#include "support/TestApp.h"

#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>

#include "core/ServiceSlots.h"
#include "startup/GameComponents.h"
#include "support/StaticState.h"
#include "startup/GameStartup.h"

namespace testing_support {

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("vornex-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

TestApp::TestApp(engine::AppOptions options) {
    engine::Log::setConsoleEnabled(false);
    options.headless = true;
    if (!options.dataDir) {
        options.dataDir = m_folder.path();
    }
    m_app = std::make_unique<engine::App>(std::move(options));
    // The app carries a game state of its own, as the program's does.
    GameStartup::carryState(*m_app);
    // Templates name the game's components as they do in the program.
    GameComponents::registerTypes(m_app->componentTypes());
    // The game this app runs talks to the account service as patiently as every test does.
    usePatientHttpTimeouts();
}

TestApp& TestApp::hostGameServices() {
    engine::SceneObject& pool = scene().createObject("Pool");
    pool.setActive(false);
    pool.keepAcrossScenes();
    ServiceSlots::Pool() = &pool;
    return *this;
}

void TestApp::frames(int count) {
    for (int i = 0; i < count; ++i) {
        m_app->step(1.0 / 60.0);
    }
}

testing::AssertionResult TestApp::runUntil(const std::function<bool()>& done, int limit) {
    for (int frame = 0; frame < limit; ++frame) {
        if (done()) {
            return testing::AssertionSuccess();
        }
        frames(1);
    }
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
