#pragma once

#include "engine/app/App.h"
#include "support/engine/EngineTestApp.h"

namespace testing_support {

/// A headless App for the game's tests: the engine's test app carrying a game state of its own
/// (which the game's static helpers reach the app through), with the game's component types
/// registered, so templates name the game's components as they do in the program.
class TestApp : public EngineTestApp {
public:
    explicit TestApp(engine::AppOptions options = {});
    /// Fills the "Pool" service slot with an inactive object of this app's scene, as start-up
    /// does. Returns this app.
    TestApp& hostGameServices();
};

}  // namespace testing_support
