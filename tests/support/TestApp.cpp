#include "support/TestApp.h"

#include "core/ServiceSlots.h"
#include "startup/GameComponents.h"

namespace testing_support {

TestApp::TestApp(engine::AppOptions options) : EngineTestApp(std::move(options)) {
    // Templates name the game's components as they do in the program.
    GameComponents::registerTypes(app().runtime().componentTypes());
}

TestApp& TestApp::hostGameServices() {
    engine::SceneObject& pool = scene().createObject("Pool");
    pool.setActive(false);
    pool.keepAcrossScenes();
    ServiceSlots::Pool = &pool;
    return *this;
}

}  // namespace testing_support
