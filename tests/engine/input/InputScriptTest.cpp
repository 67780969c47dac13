// Timed input scripts: what they accept, what they refuse, and what they do to a running game.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"
#include "support/TestApp.h"

namespace {

TEST(InputScriptParse, ReadsStepsInTimeOrder) {
    auto script = engine::InputScript::parse(
        "# a comment line\n"
        "1.5 click UIRoot/Page Game/Btn_Ok   # paths may hold spaces\n"
        "0.5 key left\n"
        "  \n"
        "0.5 swipe down\n"
        "2 key 330\n"
        "3 quit\n",
        "demo");
    ASSERT_TRUE(script.ok()) << script.error();
    const auto& steps = script->steps();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].action, engine::InputScript::Action::Key);
    EXPECT_EQ(steps[0].key, static_cast<int>(engine::KeyCode::LeftArrow));
    EXPECT_EQ(steps[1].action, engine::InputScript::Action::Swipe) << "equal times keep file order";
    EXPECT_EQ(steps[1].direction, (engine::Vec2{0, 1}));
    EXPECT_EQ(steps[2].path, "UIRoot/Page Game/Btn_Ok");
    EXPECT_EQ(steps[3].key, 330);
    EXPECT_EQ(steps[4].action, engine::InputScript::Action::Quit);
}

TEST(InputScriptParse, RefusesBadLinesNamingTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"soon key left", "line 1: the time \"soon\""},
        {"-1 key left", "line 1: the time"},
        {"0 key\n", "line 1: \"\" names no key"},
        {"# ok\n0 key left\n1 key sideways", "line 3: \"sideways\" names no key"},
        {"1 swipe around", "a swipe goes left, right, up or down"},
        {"1 click", "a click needs the path"},
        {"1 jump", "unknown action \"jump\""},
        // Times must be finite: a NaN step would hold back every later one, inf never runs.
        {"nan key left", "line 1: the time \"nan\""},
        {"0 key left\ninf quit", "line 2: the time \"inf\""},
        {"1e300 quit", "line 1: the time"},
    };
    for (const auto& c : cases) {
        auto script = engine::InputScript::parse(c.text, "bad");
        ASSERT_FALSE(script.ok()) << c.text;
        EXPECT_NE(script.error().find(c.message), std::string::npos) << script.error();
        EXPECT_NE(script.error().find("script bad"), std::string::npos);
    }
    EXPECT_FALSE(engine::InputScript::load("/no/such/script").ok());
}

// A script is a regular file of bounded size: before, a pipe blocked the start until a writer
// came, and /dev/zero or a huge file was read into memory without end.
TEST(InputScriptLoad, OnlyARegularFileWithinTheSizeLimitIsRead) {
    testing_support::TempFolder folder;
    const std::filesystem::path pipe = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path big = folder.path() / "big.script";
    std::ofstream(big) << "0 quit\n";
    std::filesystem::resize_file(big, engine::InputScript::kMaxFileBytes + 1);

    const std::pair<std::filesystem::path, const char*> cases[] = {
        {pipe, "it is a pipe"},
        {"/dev/zero", "it is a device"},
        {folder.path(), "it is a folder"},
        {big, "more than the 1048576 allowed"},
    };
    for (const auto& [path, error] : cases) {
        auto script = engine::InputScript::load(path);
        ASSERT_FALSE(script.ok()) << path;
        EXPECT_NE(script.error().find(error), std::string::npos) << script.error();
    }
}

/// Notes the frames on which the left arrow went down, and the pointer events it saw.
class Listener : public engine::Component {
public:
    std::vector<double> leftPresses;
    std::vector<engine::GuiEvent> events;

protected:
    void update() override {
        if (app().stage<engine::Input>()->keyDown(engine::KeyCode::LeftArrow)) {
            leftPresses.push_back(app().clock().gameTime);
        }
    }
    void onGuiEvent(const engine::GuiEvent& event) override { events.push_back(event); }
};

TEST(InputScriptRun, StepsReachTheGameAtTheirTimes) {
    testing_support::TestApp test;
    auto& listener = test.scene().createObject("listener").addComponent<Listener>();
    auto script = engine::InputScript::parse("0.25 key left\n0.5 swipe right\n1 quit\n", "run");
    ASSERT_TRUE(script.ok());
    test.app().addStage(std::make_unique<engine::InputScript>(std::move(script.value())));
    test.app().runFor(5);

    ASSERT_EQ(listener.leftPresses.size(), 1u);
    EXPECT_NEAR(listener.leftPresses[0], 0.25, 2.0 / 60);
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[0].type, engine::GuiEvent::Type::PointerDown);
    EXPECT_EQ(listener.events[1].type, engine::GuiEvent::Type::PointerUp);
    EXPECT_FLOAT_EQ(listener.events[1].position.x - listener.events[0].position.x, 300);
    EXPECT_FLOAT_EQ(listener.events[1].position.y, listener.events[0].position.y);
    EXPECT_TRUE(test.app().quitRequested());
    EXPECT_LT(test.app().clock().gameTime, 1.1) << "quit ends the run";
}

}  // namespace
