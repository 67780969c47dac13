#include "startup/Launch.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "channel/ChannelSdkManager.h"
#include "core/ConstValue.h"
#include "core/GameMain.h"
#include "core/LoadErrorNotice.h"
#include "engine/log/Log.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Host.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "resources/AssetManager.h"
#include "resources/ResourceLoadManager.h"
#include "startup/GameComponents.h"
#include "ui/InputAddition.h"
#include "ui/UIManager.h"

engine::Host& Launch::runtime() const {
    // Launch lives on the first scene's start-up object from the start.
    return *host();
}

void Launch::awake() {
    // Templates loaded from here on may name the game's own components.
    GameComponents::registerTypes(runtime().componentTypes());
    runtime().setTargetFrameRate(kFrameRate);
    setDesignContentScale();
}

void Launch::setDesignContentScale() {
    engine::Screen& screen = runtime().screen();
    if (!(scaleWidth == 0 && scaleHeight != 0)) {
        if (scaleWidth == 0 && scaleHeight == 0) {
            const int screenWidth = screen.width();
            const int screenHeight = screen.height();
            // The shape of the screen in single precision, against 16:9 in single precision.
            const float ratio = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
            const float designRatio = 1.7777778f;
            int width = ConstValue::ScaleWight;
            int height = ConstValue::scaleHeight;
            if (ratio > designRatio) {
                width = static_cast<int>(std::floor(ratio * static_cast<float>(height)));
            } else if (ratio < designRatio) {
                height = static_cast<int>(std::floor(static_cast<float>(width) / ratio));
            }
            // Only a screen wider than the design width gets a render resolution of its own.
            if (width < screenWidth) {
                scaleWidth = width;
                scaleHeight = height;
            }
        }
        if (scaleWidth >= 1 && scaleHeight >= 1) {
            // An even width becomes one larger, an odd one one smaller.
            scaleWidth = scaleWidth % 2 == 0 ? scaleWidth + 1 : scaleWidth - 1;
            screen.setResolution(scaleWidth, scaleHeight, true);
        }
    }
    tick = true;
}

void Launch::start() {
    bringUpManagers();
    GameMain::LoadData();
    startTask(watchTables());
}

engine::FrameTask Launch::watchTables() {
    co_await engine::seconds(kTableWaitSeconds);
    if (!GameMain::LoadingData()) {
        co_return;
    }
    const std::vector<std::string> missing = GameMain::missingTables();
    std::string names;
    for (const std::string& path : missing) {
        names += (names.empty() ? "" : ", ") + path;
    }
    engine::Log::error("the game cannot start: these tables did not load: " + names);
    LoadErrorNotice::show(runtime().scene(), missing);
    co_await engine::until([] { return !GameMain::LoadingData(); });
    LoadErrorNotice::hide(runtime().scene());
}

void Launch::bringUpManagers() {
    engine::SceneObject& self = sceneObject();
    self.addComponent<InputAddition>();
    UIManager::assetLoadManager = &self.addComponent<AssetManager>();
    UIManager::resourceLoadManager = &self.addComponent<ResourceLoadManager>();
    UIManager::musicManager = &self.addComponent<MusicManager>();
    engine::SceneObject& pool = runtime().scene().createObject("Pool");
    UIManager::Pool = &pool;
    pool.setActive(false);
    engine::SceneObject& voices = runtime().scene().createObject("VoiceRoot");
    UIManager::voiceRoot = &voices;
    // The service slots hold these for the whole run, so they outlive scene changes too.
    pool.keepAcrossScenes();
    voices.keepAcrossScenes();
    UIManager::init(
        {static_cast<float>(ConstValue::ScaleWight), static_cast<float>(ConstValue::scaleHeight)});
    self.keepAcrossScenes();
    self.addComponent<ChannelSdkManager>();
}
