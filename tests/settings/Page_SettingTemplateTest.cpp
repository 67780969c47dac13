// A damaged settings template: what is missing is named in the log, the rest of the page
// works, and nothing crashes.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/BundlePacker.h"
#include "engine/log/Log.h"
#include "fixtures/assets/BundleFixture.h"
#include "settings/SettingsWorld.h"

namespace {

// Entries without a marker or a button, and no exit button, no content and no panel.
const char* const kDamagedPage = R"({"name": "Page_Setting", "components": [{"type": "Canvas"}],
  "children": [{"name": "bg", "children": [
    {"name": "Scroll View", "children": [{"name": "Viewport", "children": [{"name": "Content",
      "children": [
        {"name": "def", "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "select"}]},
        {"name": "ember", "components": [{"type": "Image"}, {"type": "Button"}]},
        {"name": "neon", "children": [{"name": "select"}]},
        {"name": "contrast", "rect": {"pos": [300, 0]},
         "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "select", "active": false}]}]}]}]}]}]})";

// SetUp builds a data folder of its own, with a bare UI root, the damaged page and two built
// skins, packs it and starts the game from it. The test then opens the page, reads the log and
// goes through marking, exit and reopening with what is left. Of the four entries, def and
// contrast have both a button and a marker. Everything must be written before start, which is
// given the folder.
class Page_SettingTemplateTest : public SettingsWorld {
protected:
    void SetUp() override {
        resetGame();
        fixtures::writeText(data.path() / "Resources/UnAssetBundle/UIRoot.json",
                            R"({"name": "UIRoot", "children": [
                                {"name": "UICamera", "components": [{"type": "Camera"}]},
                                {"name": "EventSystem",
                                 "components": [{"type": "EventDispatcher"}]}]})");
        fixtures::writeText(data.path() / "sources/gameui/Page_Setting.json", kDamagedPage);
        engine::BundlePacker packer;
        ASSERT_TRUE(packer.add({"gameui", data.path() / "sources/gameui", {}}).ok());
        // The skins the list keeps: a skin whose bundle cannot load is not offered.
        for (const char* skin : {"def", "contrast"}) {
            ASSERT_TRUE(
                packer
                    .add(
                        {skin, std::filesystem::path(VORNEX_BUILD_DIR) / "assets/skins" / skin, {}})
                    .ok());
        }
        // Packs three bundles: the page's and one for each whole entry's skin. Without its skin
        // bundle a whole entry would be dropped too, and the count of two below would fail.
        auto written = packer.write(data.path() / "StreamingAssets", "StreamingAssets");
        ASSERT_TRUE(written.ok()) << written.error();
        start(data.path());
    }

    // A member and not a local of SetUp, so the folder is still there while the test body loads
    // the page from it.
    testing_support::TempFolder data;
};

TEST_F(Page_SettingTemplateTest, MissingPartsAreNamedAndTheRestOfThePageWorks) {
    // The capture has to exist before the page is opened, as the missing parts are logged while it
    // loads.
    engine::LogCapture log;
    Page_Setting* page = openPage();
    ASSERT_NE(page, nullptr);
    // ember has no "select" child and neon has no Button, so each stands for one way an entry can
    // be incomplete.
    for (const char* named :
         {"\"bg/Btn_exit\"", "\"bg/Login\"", "skin entry \"ember\"", "skin entry \"neon\""}) {
        EXPECT_TRUE(log.contains(named)) << named << " is not named in the log";
    }
    EXPECT_EQ(page->selectDic.size(), 2u) << "only the whole entries are listed";

    click("bg/Scroll View/Viewport/Content/contrast");
    EXPECT_TRUE(shown("bg/Scroll View/Viewport/Content/contrast/select"));
    EXPECT_FALSE(shown("bg/Scroll View/Viewport/Content/def/select"));
    // Called directly, since the template has no exit button to click.
    page->OnClickExit();
    EXPECT_EQ(GameConst::SkinName(), "contrast");
    // No token is stored here, so a whole template would show the registration panel at this
    // opening.
    UIManager::openUI<Page_Setting>();
    app->frames(1);
    EXPECT_TRUE(shown("bg/Scroll View")) << "without a registration panel the list is all";
}

}  // namespace
