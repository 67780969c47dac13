#pragma once

#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

class ResourceLoadManager;
class AssetManager;
class MusicManager;

/// The page manager. Its service slots are how every part of the game reaches the managers
/// that the start-up object carries; they are filled once at start-up and never cleared.
class UIManager {
public:
    // ---- service slots --------------------------------------------------------------------
    /// The resource loader; its object also hosts the delayed calls.
    static inline engine::Weak<ResourceLoadManager> resourceLoadManager;
    /// The bundle manager.
    static inline engine::Weak<AssetManager> assetLoadManager;
    /// The music player.
    static inline engine::Weak<MusicManager> musicManager;
    /// The inactive parent of pooled objects ("Pool").
    static inline engine::Weak<engine::SceneObject> Pool;
    /// The parent of positional sound sources ("VoiceRoot").
    static inline engine::Weak<engine::SceneObject> voiceRoot;
};
