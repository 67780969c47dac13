#pragma once

// A headless game with the loaders on a start-up object and a UI root built from a small
// root template, plus a "gameui" bundle of test page templates that arrive on later frames.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/assets/BundlePacker.h"
#include "engine/assets/FileBytes.h"
#include "resources/AssetManager.h"
#include "resources/ResourceLoadManager.h"
#include "support/GameManagers.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

class UiWorld : public testing::Test {
protected:
    void SetUp() override {
        writeTemplates();
        engine::AppOptions options;
        options.assetsDir = folder.path();
        options.dataDir = folder.path() / "user";
        app.emplace(options);
        loader = testing_support::GameManagers::bringUp(app->scene(), {.uiRoot = true}).loader;
        ASSERT_TRUE(app->runUntil([] { return static_cast<bool>(UIManager::_mUIRoot()); }))
            << "the UI root never loaded";
    }

    void TearDown() override { app.reset(); }

    void writeText(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(
            engine::FileBytes::writeAtomically(file, std::vector<uint8_t>(text.begin(), text.end()))
                .ok());
    }

    void writeTemplates() {
        writeText(folder.path() / "Resources/UnAssetBundle/UIRoot.json",
                  R"({"name": "UIRoot", "components": [{"type": "Canvas"}],
                      "children": [
                        {"name": "UICamera", "components": [{"type": "Camera"}]},
                        {"name": "EventSystem", "components": [{"type": "EventDispatcher"}]}]})");
        // A page with a canvas of its own order and controls, two of them sharing a name.
        writeText(folder.path() / "sources/gameui/Page_Alpha.json",
                  R"({"name": "Page_Alpha",
                      "components": [{"type": "Canvas", "sortingOrder": 2}],
                      "children": [
                        {"name": "Btn_Ok", "components": [{"type": "Image"}, {"type": "Button"}]},
                        {"name": "Txt_Title", "components": [{"type": "Text", "text": "one"}]},
                        {"name": "Group", "active": false, "children": [
                          {"name": "Txt_Title", "components": [{"type": "Text", "text": "two"}]},
                          {"name": "Img_Icon", "components": [{"type": "Image"}]}]}]})");
        writeText(folder.path() / "sources/gameui/Page_Beta.json",
                  R"({"name": "Page_Beta", "children": [
                        {"name": "Btn_Back", "components": [{"type": "Button"}]}]})");
        engine::BundlePacker packer;
        // The assertions here end just this helper, so after a failure SetUp still goes on.
        ASSERT_TRUE(packer.add({"gameui", folder.path() / "sources/gameui", {}}).ok());
        auto written = packer.write(folder.path() / "StreamingAssets", "StreamingAssets");
        ASSERT_TRUE(written.ok()) << written.error();
    }

    // Declared before the app, so on destruction the folder outlives the app that reads from it.
    testing_support::TempFolder folder;
    std::optional<testing_support::TestApp> app;
    // Not owned; it belongs to the app's scene and must not be used after TearDown resets the app.
    ResourceLoadManager* loader = nullptr;
};
