// The selection mark of a button follows the UI focus, as a remote moves it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TemplateLoader.h"
#include "engine/ui/Button.h"
#include "support/TestApp.h"
#include "ui/ButtonExtend.h"
#include "ui/GameUiScene.h"

namespace {

// Two buttons side by side, each with a hidden mark; the right one names its mark itself.
constexpr const char* kPage = R"({
  "name": "Page", "rect": {"size": [1280, 720]},
  "children": [
    {"name": "Btn_Left", "rect": {"size": [200, 80], "pos": [-200, 0]},
     "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ButtonExtend"}],
     "children": [{"name": "SelectedMark", "active": false}]},
    {"name": "Btn_Right", "rect": {"size": [200, 80], "pos": [200, 0]},
     "components": [{"type": "Image"}, {"type": "Button"},
                    {"type": "ButtonExtend", "selectedMark": "Face/Glow"}],
     "children": [{"name": "Face", "children": [{"name": "Glow", "active": false}]}]},
    {"name": "Btn_Plain", "rect": {"size": [200, 80], "pos": [0, -200]},
     "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ButtonExtend"}]}
  ]})";

// Holds one live copy of kPage under the test canvas. The raw pointers point into that copy, which
// the canvas object owns, so they stay good for the whole test as long as no step removes the
// page.
class ButtonExtendTest : public testing::Test {
protected:
    void SetUp() override {
        auto loaded =
            engine::TemplateLoader::load("Page", kPage, ui.app().runtime().componentTypes(), {});
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        // The scene gets a clone, while the loaded template is a local that goes when SetUp
        // returns. The pointers below must therefore be looked up in the clone, not in the
        // template.
        page = &ui.canvasObject.addChild(loaded.value()->clone());
        left = page->find("Btn_Left");
        right = page->find("Btn_Right");
        // Btn_Left gives no "selectedMark", so its mark has to be found by the component's default
        // path; Btn_Right overrides that path with a nested one.
        leftMark = page->find("Btn_Left/SelectedMark");
        rightMark = page->find("Btn_Right/Face/Glow");
        ui.test.frames(1);
    }

    /// Which marks show: left, right.
    std::vector<bool> marks() const { return {leftMark->activeSelf(), rightMark->activeSelf()}; }

    ui_test::GameUiScene ui;
    engine::SceneObject* page = nullptr;
    engine::SceneObject* left = nullptr;
    engine::SceneObject* right = nullptr;
    engine::SceneObject* leftMark = nullptr;
    engine::SceneObject* rightMark = nullptr;
};

TEST_F(ButtonExtendTest, TheMarkShowsOnlyOnTheFocusedButton) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<bool> expected;
    };
    // The steps share one scene and run in order, each starting from the focus the one before it
    // left. The right arrow, for instance, reaches Btn_Right only because the left button was
    // focused just before.
    const Step steps[] = {
        {"nothing focused", [] {}, {false, false}},
        {"focus on the left button", [this] { ui.dispatcher->setSelected(left); }, {true, false}},
        {"the remote's right arrow moves the focus",
         [this] { ui.input().pressKey(engine::KeyCode::RightArrow); },
         {false, true}},
        {"a button without a mark takes the focus",
         [this] { ui.dispatcher->setSelected(page->find("Btn_Plain")); },
         {false, false}},
        {"focus back, then cleared",
         [this] {
             // The right button first holds the focus for a frame, so that clearing the focus has
             // a lit mark to turn off.
             ui.dispatcher->setSelected(right);
             ui.test.frames(1);
             ui.dispatcher->setSelected(nullptr);
         },
         {false, false}},
    };
    for (const Step& step : steps) {
        step.act();
        // A pressed key is handled while frames run, so the marks are read after the frames and
        // not straight after the act.
        ui.test.frames(2);
        EXPECT_EQ(marks(), step.expected) << step.what;
    }
}

TEST_F(ButtonExtendTest, AClonedButtonDrivesItsOwnMark) {
    // The copy is made from the live button, after its component has already run for a frame. If
    // the clone kept a reference to the original's mark, focusing the copy would light leftMark,
    // which the last check rules out.
    engine::SceneObject& copy = page->addChild(left->clone());
    copy.setName("Btn_Copy");
    ui.test.frames(1);
    ui.dispatcher->setSelected(&copy);
    ui.test.frames(2);
    EXPECT_TRUE(copy.find("SelectedMark")->activeSelf());
    EXPECT_FALSE(leftMark->activeSelf());
}

// The number 3 stands where a path is expected. The load has to fail, and the message has to name
// both the template and the field so that the faulty page can be found.
TEST(ButtonExtendTemplateTest, AMarkPathThatIsNotTextIsALoadError) {
    testing_support::TestApp test;
    auto loaded = engine::TemplateLoader::load(
        "Broken", R"({"name": "B", "components": [{"type": "ButtonExtend", "selectedMark": 3}]})",
        test.app().runtime().componentTypes(), {});
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("Broken"), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find("selectedMark"), std::string::npos) << loaded.error();
}

// Every button of every page the game ships shows where the remote's focus is.
TEST(ButtonExtendTemplateTest, EveryShippedButtonHasASelectionMark) {
    testing_support::TestApp test;
    // The pages are read from the build tree, so the assets must be in place before the test runs;
    // the directory iterator throws if the folder does not exist.
    const std::filesystem::path pages =
        std::filesystem::path(VORNEX_BUILD_DIR) / "assets/gameui/gameui";
    int buttons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pages)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        auto loaded = engine::TemplateLoader::load(entry.path().stem().string(), text,
                                                   test.app().runtime().componentTypes(), {});
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        // The clone is never put into the scene; it lives for one turn of the loop and is
        // inspected as built.
        std::unique_ptr<engine::SceneObject> page = loaded.value()->clone();
        page->visit([&](engine::SceneObject& object) {
            if (object.getComponent<engine::Button>() == nullptr) {
                return;
            }
            ++buttons;
            const auto* extend = object.getComponent<ButtonExtend>();
            EXPECT_NE(extend, nullptr) << entry.path().filename() << ": " << object.name();
            // EXPECT_NE records a failure but goes on, so the pointer still needs its own test
            // before markPath is read.
            if (extend != nullptr) {
                // The path is resolved from the button itself, so a mark elsewhere on the page
                // does not count.
                EXPECT_NE(object.find(extend->markPath), nullptr)
                    << entry.path().filename() << ": " << object.name() << " has no "
                    << extend->markPath;
            }
        });
    }
    // Without this, a folder with no page templates would pass, since the loop would have nothing
    // to check.
    EXPECT_GT(buttons, 0) << "no page template was found in " << pages;
}

}  // namespace
