#pragma once

#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace engine {
class Scene;
}

/// A full-screen notice that the game cannot start because files it needs did not load,
/// naming each of them: readable from a sofa, over every page, built in code so that it
/// shows even when no template can load.
class LoadErrorNotice {
public:
    /// The notice's object name in the scene.
    static constexpr const char* kObjectName = "LoadErrorNotice";

    /// Shows the notice for `missing` (resource paths), replacing one already shown.
    static engine::SceneObject& show(engine::Scene& scene, const std::vector<std::string>& missing);
    /// Removes the notice, if one is shown.
    static void hide(engine::Scene& scene);
    /// The notice's text lines, title first.
    static std::vector<std::string> lines(const std::vector<std::string>& missing);
};
