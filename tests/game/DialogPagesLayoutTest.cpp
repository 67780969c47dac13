// The result, exit and settings pages on upright phones: the dialog spans the width, everything in
// it stays whole on screen, and no two of its controls cover each other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutMeasure.h"
#include "game/PageWorld.h"
#include "game/Page_End.h"
#include "game/Page_Exit.h"
#include "game/Page_JoystickTip.h"
#include "settings/Page_Setting.h"

namespace {

using layout_measure::onScreen;
using layout_measure::overlap;
using layout_measure::pixelRect;

// One page state to check. The label becomes the last part of the test's name, so it must be
// unique and hold only characters that GoogleTest allows there. The overlap check compares
// controls within one case only.
struct DialogCase {
    const char* label;
    const char* page;
    std::vector<std::string> controls;  // by path below the dialog, shown together

    // GoogleTest finds this by argument-dependent lookup and shows the label for the parameter
    // instead of dumping its bytes.
    friend void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.label; }
};

class DialogPagesLayoutTest : public PageWorld, public testing::WithParamInterface<DialogCase> {
protected:
    // Loads the page the case names and returns its "bg" object, or null if the page, its visual
    // or that child is absent. A page name other than the first two falls through to the settings
    // page, so a misspelt name would measure that one. The casts give the branches of the
    // conditional one common type.
    engine::SceneObject* dialog() {
        const std::string page = GetParam().page;
        UIBase* loaded = page == "Page_End"    ? static_cast<UIBase*>(loadPage<Page_End>())
                         : page == "Page_Exit" ? static_cast<UIBase*>(loadPage<Page_Exit>())
                                               : static_cast<UIBase*>(loadPage<Page_Setting>());
        return loaded != nullptr && loaded->mUIShowObj ? loaded->mUIShowObj->find("bg") : nullptr;
    }
};

// The page is loaded once and then resized from screen to screen, so the later sizes also test
// that an open dialog follows a change of resolution.
TEST_P(DialogPagesLayoutTest, TheDialogSpansAnUprightScreenAndStaysWholeOnIt) {
    engine::SceneObject* bg = dialog();
    ASSERT_NE(bg, nullptr);
    const struct { int width, height; } screens[] = {{720, 1280}, {1080, 2340}, {1080, 1920}};
    for (const auto& screen : screens) {
        app->app().runtime().screen().setCurrentResolution(screen.width, screen.height);
        app->app().runtime().screen().setResolution(screen.width, screen.height, false);
        // The measurements come after a frame has run at the new size.
        app->frames(1);
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        // At 720 pixels wide the dialog must measure at least 648, at 1080 at least 972.
        EXPECT_GE(pixelRect(*bg).width, 0.9f * screen.width) << size;
        // Covers direct children only, including those no case lists; deeper controls are measured
        // by the loop below. Neither loop asks whether an object is active.
        for (size_t i = 0; i < bg->childCount(); ++i) {
            const engine::SceneObject& part = *bg->child(i);
            EXPECT_TRUE(onScreen(pixelRect(part), screen.width, screen.height))
                << size << " " << part.name();
        }
        const std::vector<std::string>& controls = GetParam().controls;
        for (size_t i = 0; i < controls.size(); ++i) {
            const engine::SceneObject* control = bg->find(controls[i]);
            // Fatal, because the pointer is dereferenced next. The layout checks are EXPECTs, so
            // one run reports each misplaced control at each size.
            ASSERT_NE(control, nullptr) << controls[i];
            EXPECT_TRUE(onScreen(pixelRect(*control), screen.width, screen.height))
                << size << " " << controls[i];
            // Starting at i + 1 takes each pair once and never a control against itself: five
            // controls give ten pairs.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const engine::SceneObject* other = bg->find(controls[j]);
                ASSERT_NE(other, nullptr) << controls[j];
                EXPECT_FALSE(overlap(pixelRect(*control), pixelRect(*other)))
                    << size << " " << controls[i] << " over " << controls[j];
            }
        }
    }
}

// The settings page appears three times because its skin list, registration and naming controls
// are separate sets, which are not compared with each other. Where a list holds both a parent and
// its descendant, such as Tran_cd and its Txt_cdLabel, the descendant must lie outside the
// parent's own rectangle.
INSTANTIATE_TEST_SUITE_P(
    Pages, DialogPagesLayoutTest,
    testing::Values(
        DialogCase{"Result",
                   "Page_End",
                   {"Txt_Mark", "Txt_MaxCombo", "Txt_History", "Btn_Continue", "Btn_Exit"}},
        DialogCase{"Exit",
                   "Page_Exit",
                   {"Txt_MusicLabel", "Sld_Music", "Txt_MusicLevel", "Txt_SoundLabel", "Sld_Sound",
                    "Txt_SoundLevel", "Btn_Continue", "Btn_exit"}},
        DialogCase{
            "Skins",
            "Page_Setting",
            {"Title", "Btn_exit", "Tran_cd", "Tran_cd/Txt_time/Txt_cdLabel", "Scroll View/Hint",
             "Scroll View/Viewport/Content/def", "Scroll View/Viewport/Content/ember",
             "Scroll View/Viewport/Content/neon", "Scroll View/Viewport/Content/contrast"}},
        DialogCase{"Registration",
                   "Page_Setting",
                   {"Title", "Btn_exit", "Tran_cd", "Tran_cd/Txt_time/Txt_cdLabel", "Login/Intro",
                    "Login/region/Prefix", "Login/region/NumberInputField", "Login/region/Button",
                    "Login/region/CodeInputField", "Login/region/CodeButton", "Login/codeError"}},
        DialogCase{"Naming",
                   "Page_Setting",
                   {"Title", "Btn_exit", "Tran_cd", "Tran_cd/Txt_time/Txt_cdLabel",
                    "Login/setname/NameLabel", "Login/setname/NameInputField",
                    "Login/setname/NameBtn", "Login/codeError"}}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.label); });

class TipPageLayoutTest : public PageWorld {};

// Upright, the tip's lines are laid out for the upright screen, as the other pages are: each
// whole on it at the size an upright design gives it, not a landscape page shrunk to the
// screen's width (which drew its smallest line 18 px tall on a 720 px phone).
TEST_F(TipPageLayoutTest, TheTipsLinesKeepTheirSizeUpright) {
    UIManager::addUIToRoot<Page_JoystickTip>("gameui/Page_JoystickTip");
    auto* tip = UIManager::_getUIUnderRoot<Page_JoystickTip>();
    // The visual may arrive some frames after the page is added, so nothing below it is looked up
    // before the page reports it loaded.
    ASSERT_TRUE(app->runUntil([tip] { return tip->bShowUILoaded(); }));
    ASSERT_TRUE(tip->mUIShowObj);
    const struct { int width, height; } screens[] = {{720, 1280}, {1080, 2340}, {1080, 1920}};
    // Heights are in pixels on a screen 720 wide.
    const struct {
        const char* path;
        float height;
    } lines[] = {{"Txt_Title", 90}, {"Txt_Hint", 60}, {"Txt_Remote", 100}};
    for (const auto& screen : screens) {
        app->app().runtime().screen().setCurrentResolution(screen.width, screen.height);
        app->app().runtime().screen().setResolution(screen.width, screen.height, false);
        app->frames(1);
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        // Only the width sets the scale: at 1080 it is 1.5, so the 60 of Txt_Hint becomes 90
        // pixels on both the 1920 and the 2340 high screen.
        const float scale = screen.width / 720.0f;
        for (const auto& line : lines) {
            const engine::SceneObject* text = tip->mUIShowObj->find(line.path);
            ASSERT_NE(text, nullptr) << line.path;
            const engine::Rect shown = pixelRect(*text);
            EXPECT_TRUE(onScreen(shown, screen.width, screen.height)) << size << " " << line.path;
            // The one pixel of tolerance absorbs rounding, while a line shrunk with the whole page
            // would miss by far more.
            EXPECT_NEAR(shown.height, line.height * scale, 1) << size << " " << line.path;
        }
    }
}

}  // namespace
