/*
 * Attaches the requested managers to one start-up object in the given scene and publishes them
 * through UIManager's static slots, so code that reaches a manager through those slots finds this
 * scene's. Components go on in a fixed sequence, the slots are filled next, and only then does the
 * UI start. The channel manager comes after all of that and is handed back in the result alone,
 * with no slot here.
 */
#include "support/GameManagers.h"

#include "audio/MusicManager.h"
#include "channel/ChannelSdkManager.h"
#include "core/ConstValue.h"
#include "resources/AssetManager.h"
#include "resources/ResourceLoadManager.h"
#include "ui/UIManager.h"

namespace testing_support {

GameManagers GameManagers::bringUp(engine::Scene& scene, const ManagerNeeds& needs) {
    GameManagers managers;
    engine::SceneObject& launch = scene.createObject("Launch");
    managers.launch = &launch;
    if (needs.bundles) {
        managers.bundles = &launch.addComponent<AssetManager>();
    }
    managers.loader = &launch.addComponent<ResourceLoadManager>();
    if (needs.music) {
        managers.music = &launch.addComponent<MusicManager>();
    }
    if (needs.roots) {
        managers.pool = &scene.createObject("Pool");
        managers.pool->setActive(false);
        managers.voiceRoot = &scene.createObject("VoiceRoot");
        // The service slots hold these for the whole run, so they outlive scene changes too.
        managers.pool->keepAcrossScenes();
        managers.voiceRoot->keepAcrossScenes();
    }
    // These assignments are unconditional: a manager that was not requested is still null, so its
    // slot is cleared and cannot keep a pointer from an earlier scene.
    UIManager::assetLoadManager = managers.bundles;
    UIManager::resourceLoadManager = managers.loader;
    UIManager::musicManager = managers.music;
    UIManager::Pool = managers.pool;
    UIManager::voiceRoot = managers.voiceRoot;
    if (needs.uiRoot) {
        UIManager::init({static_cast<float>(ConstValue::ScaleWight),
                         static_cast<float>(ConstValue::scaleHeight)});
    }
    launch.keepAcrossScenes();
    if (needs.channel) {
        managers.channel = &launch.addComponent<ChannelSdkManager>();
    }
    return managers;
}

}  // namespace testing_support
