#include "core/LoadErrorNotice.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scene.h"
#include "game/LayoutMeasure.h"
#include "support/TestApp.h"

namespace {

using layout_measure::onScreen;
using layout_measure::pixelRect;

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    const float slack = 0.5f;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// The notice follows the screen's shape as the pages do: landscape as it always was, upright
// laid out for the upright screen with its lines wrapped at a readable size, not the landscape
// panel shrunk to the width. It is shown on the landscape screen and the screen then turns, so
// each row also shows the layout following a rotation.
TEST(LoadErrorNoticeTest, ThePanelAndItsLinesFitTheScreenInBothOrientationsAtAReadableSize) {
    const struct {
        int width, height;
        /// The panel's width and the height of a problem's line box, in screen pixels.
        float panelWidth, missingHeight;
    } screens[] = {
        {1280, 720, 1120, 48},   {1920, 1080, 1680, 72},  {720, 1280, 680, 96},
        {1080, 1920, 1020, 144}, {1080, 2340, 1020, 144},
    };
    for (const auto& screen : screens) {
        testing_support::TestApp app;
        app.app().runtime().screen().setCurrentResolution(1280, 720);
        app.app().runtime().screen().setResolution(1280, 720, false);
        LoadErrorNotice::show(app.scene(), {{"界面根模板", "UnAssetBundle/UIRoot"},
                                            {"任务表", "Proto_Byte/TaskDataConfig"}});
        app.frames(1);
        app.app().runtime().screen().setCurrentResolution(screen.width, screen.height);
        app.app().runtime().screen().setResolution(screen.width, screen.height, false);
        app.frames(1);

        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        const engine::SceneObject* notice = app.scene().find(LoadErrorNotice::kObjectName);
        ASSERT_NE(notice, nullptr);
        const engine::SceneObject* panel = notice->find("Panel");
        ASSERT_NE(panel, nullptr);
        const engine::Rect panelRect = pixelRect(*panel);
        EXPECT_TRUE(onScreen(panelRect, screen.width, screen.height)) << size;
        EXPECT_NEAR(panelRect.width, screen.panelWidth, 1) << size;
        for (const char* line : {"Txt_Title", "Txt_Missing0", "Txt_Missing1", "Txt_Hint"}) {
            const engine::SceneObject* text = panel->find(line);
            ASSERT_NE(text, nullptr) << line;
            EXPECT_TRUE(inside(pixelRect(*text), panelRect)) << size << " " << line;
        }
        EXPECT_NEAR(pixelRect(*panel->find("Txt_Missing0")).height, screen.missingHeight, 1)
            << size;
        EXPECT_FALSE(layout_measure::overlap(pixelRect(*panel->find("Txt_Missing0")),
                                             pixelRect(*panel->find("Txt_Missing1"))))
            << size;
    }
}

}  // namespace
