#pragma once

// A headless game on the built game data (the real page template and skin bundles) with the
// loaders on a start-up object, the UI root, and the settings page registered and loaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "account/AccountRequestStage.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "engine/app/App.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/EventDispatcher.h"
#include "resources/AssetManager.h"
#include "resources/LoadSpriteManager.h"
#include "resources/ResourceLoadManager.h"
#include "settings/Page_Setting.h"
#include "support/GameManagers.h"
#include "support/StaticState.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

class SettingsWorld : public testing::Test {
protected:
    static constexpr const char* kPage = "UIRoot/Page_Setting/Page_Setting(Show)/";

    void SetUp() override {
        resetGame();
        start();
    }

    void TearDown() override {
        app.reset();
        resetGame();
    }

    /// The engine's process-wide memory as at program start; the tests that restart the game
    /// within one test call it between runs (each run gets a fresh game state in start()).
    static void resetGame() { testing_support::resetEngineStatics(); }

    /// A run on the game data in `assets` (the built data unless given) and this test's own
    /// user folder (kept across restarts), on a screen of `width` x `height` pixels.
    void start(const std::filesystem::path& assets = VORNEX_BUILD_DIR, int width = 1280,
               int height = 720) {
        // Each run is a new game: the test app carries a game state of its own.
        app.reset();
        engine::AppOptions options;
        options.assetsDir = assets;
        options.dataDir = user.path();
        options.width = width;
        options.height = height;
        app.emplace(options);
        // As the program does at start-up: the account answers arrive at a frame's start.
        app->app().runtime().addStage(std::make_unique<kova::sdk::AccountRequestStage>());
        testing_support::GameManagers::bringUp(app->scene(), {.uiRoot = true});
        ASSERT_TRUE(app->runUntil([] { return static_cast<bool>(UIManager::_mUIRoot()); }))
            << "the UI root never loaded";
    }

    /// Registers the page and waits for its visual.
    Page_Setting* loadPage() {
        UIManager::addUIToRoot<Page_Setting>("gameui/Page_Setting");
        Page_Setting* page = UIManager::_getUIUnderRoot<Page_Setting>();
        EXPECT_NE(page, nullptr);
        if (page == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(app->runUntil([&] { return page->bShowUILoaded(); }))
            << "the page never loaded";
        return page;
    }

    /// Registers, loads and opens the page, and lets the sample tiles arrive.
    Page_Setting* openPage() {
        Page_Setting* page = loadPage();
        UIManager::openUI<Page_Setting>();
        app->frames(3);
        return page;
    }

    engine::SceneObject* object(const std::string& path) {
        engine::SceneObject* root = UIManager::_mUIRoot().get();
        const std::string below = std::string(kPage).substr(std::string("UIRoot/").size()) + path;
        return root != nullptr ? root->find(below) : nullptr;
    }

    /// Whether the object at the page path is visible to the player.
    bool shown(const std::string& path) {
        engine::SceneObject* found = object(path);
        return found != nullptr && found->activeInHierarchy();
    }

    /// Taps the object at the page path, as a player's finger does, and lets the frame run.
    void click(const std::string& path) {
        const engine::Status clicked = input().click(kPage + path);
        ASSERT_TRUE(clicked.ok()) << clicked.error();
        app->frames(2);
    }

    void key(engine::KeyCode code) {
        input().pressKey(code);
        app->frames(2);
    }

    /// The name of the object the remote's focus is on, or "" when nothing has it.
    std::string focused() {
        engine::EventDispatcher* events = UIManager::eventSystem().get();
        engine::SceneObject* selected = events != nullptr ? events->selected() : nullptr;
        return selected != nullptr ? selected->name() : "";
    }

    engine::Input& input() { return *app->app().runtime().stage<engine::Input>(); }
    engine::SettingsStore& settings() { return app->app().runtime().settings(); }

    testing_support::TempFolder user;
    std::optional<testing_support::TestApp> app;
};
