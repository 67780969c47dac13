// A page template that parses but lacks what its page finds is refused when it arrives: the
// page stays without a visual, and the template and every missing path are named.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/RequiredNodes.h"
#include "ui/UIManager.h"
#include "ui/UiWorld.h"

namespace {

/// What the page below declares it finds; set by each case.
RequiredNodes g_required;
int g_loads = 0;

/// A page that finds what g_required lists (the template is UiWorld's Page_Alpha).
class Page_Alpha : public UIBase {
public:
    void OnAutoLoadedUIObj() override { ++g_loads; }
    void OnAutoRelease() override {}
    void OnRelease() override {}
    const RequiredNodes& requiredNodes() const override { return g_required; }
};

class RequiredNodesTest : public UiWorld {};

TEST_F(RequiredNodesTest, ATemplateLackingANodeItsPageFindsIsRefusedAndNamed) {
    struct Case {
        const char* label;
        RequiredNodes required;
        /// The paths named as missing; none when the template fits.
        const char* missing;
    };
    const Case cases[] = {
        {"everything there, hidden nodes included",
         RequiredNodes()
             .add<engine::Button>("Btn_Ok")
             .add<engine::Text>("Txt_Title")
             .add("Group")
             .add<engine::Image>("Group/Img_Icon"),
         nullptr},
        {"a node missing", RequiredNodes().add("Btn_Ok").add<engine::Button>("Btn_Cancel"),
         "Btn_Cancel"},
        {"a node without its control",
         RequiredNodes().add<engine::Button>("Txt_Title").add<engine::Text>("Group/Img_Icon"),
         "Txt_Title, Group/Img_Icon"},
        {"a renamed branch takes its children along",
         RequiredNodes().add("Tran_Begin").add<engine::Button>("Tran_Begin/Button"),
         "Tran_Begin, Tran_Begin/Button"},
        {"a long list is cut short", RequiredNodes().addNumbered("Img_", 10),
         "Img_0, Img_1, Img_2, Img_3, Img_4, Img_5, Img_6, Img_7 and 2 more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UIManager::removeUIFromUIRoot("Page_Alpha");
        UIManager::_failedTemplates().clear();
        g_required = c.required;
        g_loads = 0;
        engine::LogCapture log;
        UIManager::addUIToRoot<Page_Alpha>("gameui/Page_Alpha");
        auto* page = UIManager::_getUIUnderRoot<Page_Alpha>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(app->runUntil([&] { return page->bShowUILoaded() || log.contains("lacks"); }));
        app->frames(2);
        if (c.missing == nullptr) {
            EXPECT_TRUE(page->bShowUILoaded());
            EXPECT_EQ(g_loads, 1);
            EXPECT_TRUE(UIManager::_failedTemplates().empty());
            continue;
        }
        EXPECT_FALSE(page->bShowUILoaded());
        EXPECT_FALSE(page->mUIShowObj) << "nothing of the template is put under the page";
        EXPECT_EQ(g_loads, 0) << "the page never sees the template";
        EXPECT_EQ(UIManager::_failedTemplates(), std::vector<std::string>{"gameui/Page_Alpha"});
        EXPECT_EQ(log.count("the page template gameui/Page_Alpha lacks what Page_Alpha needs: " +
                            std::string(c.missing)),
                  1);
    }
}

// The page finds its nodes only through its list: a path the list does not declare, or
// declares with another control, is a slip of the page's own code.
TEST(RequiredNodesDeathTest, LookingUpAnUndeclaredNodeStopsTheProgram) {
    const RequiredNodes nodes = RequiredNodes().add<engine::Button>("bg/Btn_exit");
    engine::SceneObject visual("Page");
    visual.createChild("bg").createChild("Btn_exit");
    EXPECT_NE(nodes.object(&visual, "bg/Btn_exit"), nullptr);
    EXPECT_EQ(nodes.control<engine::Button>(&visual, "bg/Btn_exit"), nullptr) << "no button on it";
    EXPECT_DEATH_IF_SUPPORTED(nodes.object(&visual, "bg/Btn_Exit"), "does not declare");
    EXPECT_DEATH_IF_SUPPORTED(nodes.control<engine::Text>(&visual, "bg/Btn_exit"),
                              "does not declare");
}

}  // namespace
