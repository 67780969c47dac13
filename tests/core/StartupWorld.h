#pragma once

// A headless game started the program's way, on the built game data or a damaged copy of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "channel/ChannelSdkManager.h"
#include "channel/LocalChannelSdk.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/LoadErrorNotice.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/Sha256.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Text.h"
#include "game/Page_Game.h"
#include "resources/AssetManager.h"
#include "resources/LoadSpriteManager.h"
#include "resources/PoolMgr.h"
#include "resources/ResourceLoadManager.h"
#include "startup/Launch.h"
#include "support/StaticState.h"
#include "support/TestApp.h"
#include "ui/InputAddition.h"
#include "ui/UIManager.h"

namespace startup_world {

namespace fs = std::filesystem;

/// Forgets what one run of the game leaves in the engine's process-wide memory; what it
/// leaves in its game state, the loaded tables included, goes with that state when the next
/// run starts.
inline void resetGame() {
    testing_support::resetEngineStatics();
}

}  // namespace startup_world

// A headless game started the program's way: a start-up object with Launch on the first
// scene, on the game data in `assets` (the built data unless given).
class StartupWorld : public testing::Test {
protected:
    void SetUp() override { startup_world::resetGame(); }
    void TearDown() override {
        app.reset();
        startup_world::resetGame();
    }

    void start(const std::filesystem::path& assets = VORNEX_BUILD_DIR) {
        // Each run is a new game: the test app carries a game state of its own.
        app.reset();
        engine::AppOptions options;
        options.assetsDir = assets;
        options.dataDir = user.path();
        app.emplace(options);
        app->scene().createObject("Launch").addComponent<Launch>();
    }

    engine::SceneObject& launchObject() { return *app->scene().find("Launch"); }

    /// The page holders in the order they were made, with whether each is shown.
    std::vector<std::string> holders() {
        std::vector<std::string> names;
        for (const auto& holder : UIManager::mUIList()) {
            if (holder) {
                names.push_back(holder->name() + (holder->activeSelf() ? " shown" : ""));
            }
        }
        return names;
    }

    /// A copy of the built game data that a case may damage.
    std::filesystem::path copyOfGameData() {
        const std::filesystem::path copy = user.path() / "assets";
        std::filesystem::create_directories(copy);
        for (const char* folder : {"Resources", "StreamingAssets"}) {
            std::filesystem::copy(std::filesystem::path(VORNEX_BUILD_DIR) / folder, copy / folder,
                                  std::filesystem::copy_options::recursive);
        }
        return copy;
    }

    std::string noticeText() {
        engine::SceneObject* notice = app->scene().find(LoadErrorNotice::kObjectName);
        if (notice == nullptr || !notice->activeInHierarchy()) {
            return "";
        }
        std::string text;
        for (const engine::Text* line : notice->getComponentsInChildren<engine::Text>()) {
            text += line->text() + "\n";
        }
        return text;
    }

    testing_support::TempFolder user;
    std::optional<testing_support::TestApp> app;
};
