#include "startup/GameStartup.h"

#include <utility>

#include "audio/MusicManager.h"
#include "audio/SoundVolumes.h"
#include "channel/ChannelSdkManager.h"
#include "core/ConstValue.h"
#include "core/GameState.h"
#include "engine/app/App.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "resources/AssetManager.h"
#include "resources/ResourceLoadManager.h"
#include "ui/InputAddition.h"
#include "ui/UIManager.h"

GameState& GameStartup::carryState(engine::App& app, std::unique_ptr<GameState> state) {
    GameState& carried = *state;
    carried.setHost(&app.runtime());
    app.runtime().addStage(std::move(state));
    return carried;
}

GameState& GameStartup::carryState(engine::App& app) {
    return carryState(app, std::make_unique<GameState>());
}

GameStartup::Managers GameStartup::bringUpManagers(engine::SceneObject& launch) {
    return bringUpManagers(launch, Needs());
}

GameStartup::Managers GameStartup::bringUpManagers(engine::SceneObject& launch,
                                                   const Needs& needs) {
    Managers managers;
    managers.launch = &launch;
    UIManager::assetLoadManager().reset();
    UIManager::resourceLoadManager().reset();
    UIManager::musicManager().reset();
    UIManager::Pool().reset();
    UIManager::voiceRoot().reset();
    // Each slot is filled as soon as its manager is up: a later manager may reach an earlier
    // one through its slot as it wakes.
    launch.addComponent<InputAddition>();
    if (needs.bundles) {
        managers.bundles = &launch.addComponent<AssetManager>();
        UIManager::assetLoadManager() = managers.bundles;
    }
    managers.loader = &launch.addComponent<ResourceLoadManager>();
    UIManager::resourceLoadManager() = managers.loader;
    if (needs.music) {
        managers.music = &launch.addComponent<MusicManager>();
        UIManager::musicManager() = managers.music;
        // The player's music and effects levels from an earlier run apply from the first
        // sound on.
        SoundVolumes::applyStored(*managers.music);
    }
    if (needs.roots) {
        engine::Scene& scene = *launch.scene();
        managers.pool = &scene.createObject("Pool");
        UIManager::Pool() = managers.pool;
        managers.pool->setActive(false);
        managers.voiceRoot = &scene.createObject("VoiceRoot");
        UIManager::voiceRoot() = managers.voiceRoot;
        // The service slots hold these for the whole run, so they outlive scene changes too.
        managers.pool->keepAcrossScenes();
        managers.voiceRoot->keepAcrossScenes();
    }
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
