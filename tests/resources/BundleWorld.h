#pragma once

// A headless game with the bundle manager and the resource loader on a start-up object, its
// data folder holding the fixture resources and bundles.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/app/App.h"
#include "fixtures/assets/BundleFixture.h"
#include "resources/AssetManager.h"
#include "resources/ResourceLoadManager.h"
#include "support/GameManagers.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

class BundleWorld : public testing::Test {
protected:
    void SetUp() override {
        data.pack();
        start();
    }
    void TearDown() override { app.reset(); }

    /// Starts a run on the same data and user folders (a new App, as after a restart).
    void start() {
        app.reset();
        engine::AppOptions options;
        options.assetsDir = folder.path();
        options.dataDir = folder.path() / "user";
        app.emplace(options);
        const auto managers = testing_support::GameManagers::bringUp(app->scene(), {});
        manager = managers.bundles;
        loader = managers.loader;
    }

    /// Loads an asset through LoadAsset and waits for its callback.
    template <class T>
    std::shared_ptr<T> load(const std::string& bundle, const std::string& asset) {
        bool called = false;
        std::shared_ptr<T> result;
        manager->LoadAsset<T>(bundle, asset, [&](std::shared_ptr<T> loaded) {
            EXPECT_FALSE(called) << "called twice";
            called = true;
            result = std::move(loaded);
        });
        EXPECT_TRUE(app->runUntil([&] { return called; }))
            << bundle << "/" << asset << " never ended";
        return result;
    }

    static int count(const std::string& bundle) {
        auto found = AssetManager::m_LoadedAssetBundles().find(bundle);
        return found == AssetManager::m_LoadedAssetBundles().end()
                   ? 0
                   : found->second->m_ReferencedCount;
    }

    testing_support::TempFolder folder;
    fixtures::GameData data{folder.path()};
    std::optional<testing_support::TestApp> app;
    AssetManager* manager = nullptr;
    ResourceLoadManager* loader = nullptr;
};
