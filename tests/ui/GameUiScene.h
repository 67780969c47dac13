#pragma once

#include "engine/ui/UiTestScene.h"
#include "startup/GameComponents.h"

namespace ui_test {

/// The engine's UI test scene with the game's component types registered, for templates that
/// name the game's widgets as the program's pages do.
class GameUiScene : public UiTestScene {
public:
    GameUiScene() { GameComponents::registerTypes(app().runtime().componentTypes()); }
};

}  // namespace ui_test
