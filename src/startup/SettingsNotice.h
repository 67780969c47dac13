#pragma once

#include "engine/scene/SceneObject.h"

namespace engine {
class Scene;
}

/// A banner along the bottom of the screen, in the start-up notice's colours, that tells the
/// player the settings store could not be opened: the game plays, but what it writes (the best
/// score, the sound levels) is lost when it ends. Built in code like the start-up notice, over
/// the pages and under that notice; it takes no presses.
class SettingsNotice {
public:
    /// The banner's object name in the scene.
    static constexpr const char* kObjectName = "SettingsNotice";
    /// What it says.
    static constexpr const char* kLine = "设置无法保存：本次的最高分和音量不会保留";
    /// Seconds of game time the banner stays once the first page is up.
    static constexpr double kSeconds = 8;

    /// Puts the banner up, replacing one already shown.
    static engine::SceneObject& show(engine::Scene& scene);
    /// Takes the banner away, if it is up.
    static void hide(engine::Scene& scene);
    /// Whether the banner is up.
    static bool isShown(engine::Scene& scene);
};
