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

/// The static service slots through which every part of the game reaches the managers that
/// the start-up object carries; they are filled once at start-up and never cleared. They sit
/// at the bottom of the game's folders so that any folder may use them; `UIManager` derives
/// from this class, so the game names them `UIManager::musicManager` and so on.
class ServiceSlots {
public:
    /// The resource loader; its object also hosts the delayed calls.
    static inline ServiceSlot<ResourceLoadManager> resourceLoadManager;
    /// The bundle manager.
    static inline engine::Weak<AssetManager> assetLoadManager;
    /// The music player.
    static inline engine::Weak<MusicManager> musicManager;
    /// The inactive parent of pooled objects ("Pool").
    static inline engine::Weak<engine::SceneObject> Pool;
    /// The parent of positional sound sources ("VoiceRoot").
    static inline engine::Weak<engine::SceneObject> voiceRoot;

    /// The host that runs the scene the slots' objects live in, or nullptr while no slot is
    /// filled. Static helpers that have no component of their own reach the clocks, the
    /// settings, the folders and the stages through it; a component asks its own host().
    static engine::Host* host();

    /// Empties every slot, as the program starts.
    static void resetSlots();
};
