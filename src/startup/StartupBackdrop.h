#pragma once

#include "engine/scene/SceneObject.h"

namespace engine {
class Scene;
}

/// What the screen shows from the very first frame until the first page opens: the game
/// page's backdrop colour with the game's name, built in code with the engine's own text, so
/// that the player never looks at a black screen while the templates load.
class StartupBackdrop {
public:
    /// The backdrop's object name in the scene.
    static constexpr const char* kObjectName = "StartupBackdrop";
    /// The name it shows, as the game page's title writes it.
    static constexpr const char* kGameName = "VORNEX";

    /// Puts the backdrop up, replacing one already shown.
    static engine::SceneObject& show(engine::Scene& scene);
    /// Takes the backdrop away, if it is up.
    static void hide(engine::Scene& scene);
    /// Whether the backdrop is up.
    static bool isShown(engine::Scene& scene);
};
