#include "support/TestApp.h"

#include "core/ServiceSlots.h"
#include "startup/GameComponents.h"
#include "startup/GameStartup.h"
#include "support/StaticState.h"

namespace testing_support {

TestApp::TestApp(engine::AppOptions options) : EngineTestApp(std::move(options)) {
    // The app carries a game state of its own, as the program's does.
    GameStartup::carryState(app());
    // Templates name the game's components as they do in the program.
    GameComponents::registerTypes(app().runtime().componentTypes());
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

}  // namespace testing_support
