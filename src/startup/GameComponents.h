#pragma once

#include "engine/scene/ComponentRegistry.h"

/// The game's own component types that page templates can name, added to the App's
/// registry before the first template loads.
class GameComponents {
public:
    /// Adds every game component type; adding them again changes nothing.
    static void registerTypes(engine::ComponentRegistry& registry);
};
