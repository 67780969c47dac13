#pragma once

#include "core/ServiceSlot.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace engine {
class Host;
}

class ResourceLoadManager;
class AssetManager;
class MusicManager;

/// The service slots through which every part of the game reaches the managers that the
/// start-up object carries; they are filled once at start-up and never cleared, and live in the
/// current game state. They sit at the bottom of the game's folders so that any folder may use
/// them; `UIManager` derives from this class, so the game names them
/// `UIManager::musicManager()` and so on.
class ServiceSlots {
public:
    /// The slots, as the current game state holds them.
    struct Slots {
        ServiceSlot<ResourceLoadManager> resourceLoadManager;
        engine::Weak<AssetManager> assetLoadManager;
        engine::Weak<MusicManager> musicManager;
        engine::Weak<engine::SceneObject> Pool;
        engine::Weak<engine::SceneObject> voiceRoot;
    };

    /// The resource loader; its object also hosts the delayed calls.
    static ServiceSlot<ResourceLoadManager>& resourceLoadManager();
    /// The bundle manager.
    static engine::Weak<AssetManager>& assetLoadManager();
    /// The music player.
    static engine::Weak<MusicManager>& musicManager();
    /// The inactive parent of pooled objects ("Pool").
    static engine::Weak<engine::SceneObject>& Pool();
    /// The parent of positional sound sources ("VoiceRoot").
    static engine::Weak<engine::SceneObject>& voiceRoot();

    /// The host that carries the current game state, or nullptr while none does (in tests
    /// that run no app). Static helpers that have no component of their own reach the clocks,
    /// the settings, the folders and the stages through it; a component asks its own host().
    static engine::Host* host();
};
