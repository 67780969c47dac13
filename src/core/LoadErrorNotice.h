#pragma once

#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace engine {
class Scene;
}

/// A full-screen notice that the game cannot start because files it needs did not load,
/// naming each of them: readable from a sofa, over every page, built in code with the
/// engine's own text on a plain backdrop, so that it shows even when no template, bundle or
/// chosen font can load.
class LoadErrorNotice {
public:
    /// The notice's object name in the scene.
    static constexpr const char* kObjectName = "LoadErrorNotice";

    /// One thing the game could not load: what it is, in a player's words, and the file.
    struct Problem {
        std::string what;
        std::string path;
        bool operator==(const Problem&) const = default;
    };

    /// Shows the notice for `problems`, replacing one already shown.
    static engine::SceneObject& show(engine::Scene& scene, const std::vector<Problem>& problems);
    /// Removes the notice, if one is shown.
    static void hide(engine::Scene& scene);
    /// Whether the notice is on screen.
    static bool isShown(engine::Scene& scene);
    /// The notice's text lines, title first, then one line per problem, then the hint.
    static std::vector<std::string> lines(const std::vector<Problem>& problems);
};
