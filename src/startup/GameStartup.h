#pragma once

#include <memory>

class AssetManager;
class ChannelSdkManager;
class GameState;
class MusicManager;
class ResourceLoadManager;

namespace engine {
class App;
class SceneObject;
}  // namespace engine

/// The steps that bring the game up, shared by the program's start-up (Launch), the tests, the
/// benchmarks and the tools, so that whatever runs the game runs it the way the program does.
class GameStartup {
public:
    /// Which managers to bring up; the program brings up all of them, a test what it needs.
    /// The resource loader and the Back key's handler always come.
    struct Needs {
        /// The bundle manager (AssetManager) in `UIManager::assetLoadManager()`.
        bool bundles = true;
        /// The music manager in `UIManager::musicManager()`, at the player's stored levels.
        bool music = true;
        /// The inactive pool root and the voice root in `UIManager::Pool()` and
        /// `UIManager::voiceRoot()`.
        bool roots = true;
        /// `UIManager::init` at the design size: the UI root loads on the frames that follow.
        bool uiRoot = true;
        /// The channel SDK manager, added last.
        bool channel = true;
    };

    /// What was brought up; nullptr for what was not asked for.
    struct Managers {
        engine::SceneObject* launch = nullptr;
        AssetManager* bundles = nullptr;
        ResourceLoadManager* loader = nullptr;
        MusicManager* music = nullptr;
        engine::SceneObject* pool = nullptr;
        engine::SceneObject* voiceRoot = nullptr;
        ChannelSdkManager* channel = nullptr;
    };

    /// Hands `state` to `app`, which carries it as a stage from now until it ends; the state
    /// names the app's runtime as its host. Returns the state.
    static GameState& carryState(engine::App& app, std::unique_ptr<GameState> state);
    /// The same with a fresh state.
    static GameState& carryState(engine::App& app);

    /// Brings the managers up on the start-up object `launch` (the pool and voice roots beside
    /// it in its scene) and keeps it across scenes. Every service slot holds what was asked
    /// for and nothing else.
    static Managers bringUpManagers(engine::SceneObject& launch, const Needs& needs);
    /// Everything the program brings up.
    static Managers bringUpManagers(engine::SceneObject& launch);
};
