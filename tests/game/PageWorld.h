#pragma once

// A headless game with the loaders on a start-up object, the shipped UI root and the shipped
// "gameui" bundle, so that the result, exit and tip pages load their real templates.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "engine/input/Input.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventDispatcher.h"
#include "resources/AssetManager.h"
#include "resources/ResourceLoadManager.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

class PageWorld : public testing::Test {
protected:
    void SetUp() override {
        resetGameFlags();
        AssetManager::ResetAll();
        UIManager::resetPages();
        engine::AppOptions options;
        options.assetsDir = VORNEX_BUILD_DIR;
        options.dataDir = folder.path();
        app.emplace(options);
        engine::SceneObject& launch = app->scene().createObject("Launch");
        UIManager::assetLoadManager = &launch.addComponent<AssetManager>();
        UIManager::resourceLoadManager = &launch.addComponent<ResourceLoadManager>();
        UIManager::init({1280, 720});
        ASSERT_TRUE(runUntil([] { return static_cast<bool>(UIManager::_mUIRoot); }))
            << "the UI root never loaded";
    }

    void TearDown() override {
        app.reset();
        UIManager::resetPages();
        AssetManager::ResetAll();
        resetGameFlags();
    }

    static void resetGameFlags() {
        GameConst::Passed = false;
        GameConst::IsLogin = false;
        GameMain::if_game_over = false;
        GameMain::reset_game = false;
        GameMain::LoadNum = 0;
    }

    /// Registers a page from the shipped bundle and waits until its template is in.
    template <class T>
    T* loadPage() {
        UIManager::addUIToRoot<T>("gameui/" + UIManager::pageName<T>());
        T* page = UIManager::_getUIUnderRoot<T>();
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            EXPECT_TRUE(runUntil([page] { return page->bShowUILoaded(); }))
                << UIManager::pageName<T>() << " never loaded";
        }
        return page;
    }

    /// Steps frames until `done` holds, at most `limit` frames; false if it never did.
    bool runUntil(const std::function<bool()>& done, int limit = 120) {
        for (int i = 0; i < limit && !done(); ++i) {
            app->frames(1);
        }
        return done();
    }

    engine::Input& input() { return *app->app().stage<engine::Input>(); }
    engine::SettingsStore& store() { return app->app().settings(); }

    /// Clicks a control by its path below the page's visual, as a pointer would.
    void click(UIBase& page, const std::string& child) {
        const std::string path =
            "UIRoot/" + page.sceneObject().name() + "/" + page.mUIShowObj->name() + "/" + child;
        const engine::Status clicked = input().click(path);
        ASSERT_TRUE(clicked.ok()) << clicked.error();
        app->frames(2);
    }

    /// The object the remote's OK key would act on.
    static engine::SceneObject* focused() {
        engine::EventDispatcher* dispatcher = UIManager::eventSystem.get();
        return dispatcher != nullptr ? dispatcher->selected() : nullptr;
    }

    /// Presses a key as a remote or keyboard would and lets the frame take it.
    void press(engine::KeyCode key) {
        input().pressKey(key);
        app->frames(2);
    }

    testing_support::TempFolder folder;
    std::optional<testing_support::TestApp> app;
};
