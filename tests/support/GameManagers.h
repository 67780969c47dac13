#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "startup/GameStartup.h"

namespace testing_support {

/// Which of the game's managers a test needs; the resource loader is always there.
struct ManagerNeeds {
    /// The bundle manager (AssetManager) in `UIManager::assetLoadManager()`.
    bool bundles = true;
    /// The music manager in `UIManager::musicManager()`.
    bool music = false;
    /// The inactive pool root and the voice root in `UIManager::Pool()` and
    /// `UIManager::voiceRoot()`.
    bool roots = false;
    /// `UIManager::init` at the design size: the UI root loads on the frames that follow.
    bool uiRoot = false;
    /// The channel SDK manager, added last as at start-up.
    bool channel = false;
};

/// The game's managers on a start-up object named "Launch", brought up by the program's own
/// start-up code, so a test world runs on what the game runs on. Every service slot holds what
/// was asked for and nothing else.
struct GameManagers : GameStartup::Managers {
    static GameManagers bringUp(engine::Scene& scene, const ManagerNeeds& needs);
};

}  // namespace testing_support
