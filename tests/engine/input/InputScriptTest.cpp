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
#include "engine/runtime/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestScene.h"
#include "support/engine/EngineTestApp.h"

namespace {

// Seven lines give five steps, since the comment line and the blank one yield none. The lines are
// out of order on purpose: sorted, they run 0.5 key, 0.5 swipe, 1.5 click, 2 key, 3 quit. The sort
// has to be stable, or the two steps at 0.5 could swap.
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
    // Down is positive y, the same sense as the design pixels, where y grows towards the bottom.
    EXPECT_EQ(steps[1].direction, (engine::Vec2{0, 1}));
    // The trailing comment and the blanks before it are cut off, but the space inside the path
    // stays.
    EXPECT_EQ(steps[2].path, "UIRoot/Page Game/Btn_Ok");
    // A key may be given by number as well as by name, and the number is stored as it stands.
    EXPECT_EQ(steps[3].key, 330);
    EXPECT_EQ(steps[4].action, engine::InputScript::Action::Quit);
}

// Each text is parsed by itself and has to fail. The message is only a fragment looked for inside
// the whole error, so the wording around it may change freely.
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
        {"1 press 10", "press wants a pixel as two numbers X Y"},
        {"1 release 10 20 30", "release wants a pixel"},
        {"1 press ten 20", "press wants a pixel"},
        {"1 press 1281 20", "outside the 1280 x 720 design space"},
        {"1 release 10 721", "outside the 1280 x 720 design space"},
        {"1 type UIRoot/Name", "needs the path of an input field and the text"},
        {"1 type \"UIRoot/My Name hello", "no closing quote"},
        // Times must be finite: a NaN step would hold back every later one, inf never runs.
        {"nan key left", "line 1: the time \"nan\""},
        {"0 key left\ninf quit", "line 2: the time \"inf\""},
        {"1e300 quit", "line 1: the time"},
    };
    for (const auto& c : cases) {
        auto script = engine::InputScript::parse(c.text, "bad");
        // This stops the test on an accepted text, because the error read below exists only for a
        // refused one.
        ASSERT_FALSE(script.ok()) << c.text;
        EXPECT_NE(script.error().find(c.message), std::string::npos) << script.error();
        // The name given to parse is part of the error, so a reader knows which script is meant.
        EXPECT_NE(script.error().find("script bad"), std::string::npos);
    }
    // A missing file comes back as a failed result like any bad line, not as an empty script.
    EXPECT_FALSE(engine::InputScript::load("/no/such/script").ok());
}

// Times, key codes and pixels are read as the program's options are: plain decimal digits.
// Before, a time or a pixel took hexadecimal, exponents, a sign and subnormal values.
TEST(InputScriptParse, NumbersArePlainDecimalsInEveryField) {
    // Many of these are numbers to a general parser such as strtod: 0x2 would be 2 and 1e2 would
    // be 100. A decimal point needs digits on both sides, so .5 and 1. fail. A sign is refused for
    // itself: -0 fails although zero is a valid pixel. 99999999999 is all digits but does not fit
    // a 32-bit int.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"0x2 quit", "the time \"0x2\""},
        {"1e-320 quit", "the time \"1e-320\""},
        {"1e2 quit", "the time \"1e2\""},
        {"+1 quit", "the time \"+1\""},
        {".5 quit", "the time \".5\""},
        {"1. quit", "the time \"1.\""},
        {"0 key 0x20", "\"0x20\" names no key"},
        {"0 key +32", "\"+32\" names no key"},
        {"0 key 99999999999", "\"99999999999\" names no key"},
        {"0 press 0x10 5", "press wants a pixel as two numbers"},
        {"0 press 1e2 5", "press wants a pixel as two numbers"},
        {"0 release 10 -0", "release wants a pixel as two numbers"},
        {"0 release 10 -1", "release wants a pixel as two numbers"},
    };
    for (const auto& c : cases) {
        auto script = engine::InputScript::parse(c.text, "numbers");
        // An accepted text is noted and skipped, so the remaining cases still run and no error is
        // read from a good result.
        if (script.ok()) {
            ADD_FAILURE() << "accepted: " << c.text;
            continue;
        }
        EXPECT_NE(script.error().find(c.message), std::string::npos) << script.error();
    }
    // The counterpart of the refusals: leading zeros are allowed, so 007 is 7, and 720 is still
    // inside the design space. The fractions 0.25 and 0.5 are exact in binary, which is why they
    // can be compared without a tolerance.
    auto plain = engine::InputScript::parse("0.25 press 0.5 720\n007 key 32\n", "numbers");
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->steps()[0].time, 0.25);
    EXPECT_EQ(plain->steps()[0].position, (engine::Vec2{0.5f, 720}));
    EXPECT_EQ(plain->steps()[1].time, 7);
    EXPECT_EQ(plain->steps()[1].key, 32);
}

// A script is a regular file of bounded size: before, a pipe blocked the start until a writer
// came, and /dev/zero or a huge file was read into memory without end.
TEST(InputScriptLoad, OnlyARegularFileWithinTheSizeLimitIsRead) {
    testing_support::TempFolder folder;
    const std::filesystem::path pipe = folder.path() / "pipe";
    // Nobody ever opens the writing end. A plain blocking open for reading would therefore hang
    // the test here instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path big = folder.path() / "big.script";
    std::ofstream(big) << "0 quit\n";
    // The file grows to 1048577 bytes, one more than allowed. It begins with a valid step, so its
    // opening text gives no reason to refuse it.
    std::filesystem::resize_file(big, engine::InputScript::kMaxFileBytes + 1);

    // Each kind has its own message, so the test also proves that the path was refused for the
    // right reason and not merely because reading failed.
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

// The four pixel numbers include the limits 0, 720 and 1280, which are all valid. An unquoted path
// ends at the first space and the text begins after it, so a path with spaces needs quotes, which
// do not become part of it.
TEST(InputScriptParse, ReadsPixelsAndTyping) {
    auto script = engine::InputScript::parse(
        "1 press 0 720\n2 release 1280 0.5\n3 type UIRoot/Name 张三 li\n"
        "4 type \"UIRoot/Page Game/Name\" x\n",
        "pixels");
    ASSERT_TRUE(script.ok()) << script.error();
    const auto& steps = script->steps();
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].action, engine::InputScript::Action::Press);
    EXPECT_EQ(steps[0].position, (engine::Vec2{0, 720}));
    EXPECT_EQ(steps[1].action, engine::InputScript::Action::Release);
    EXPECT_EQ(steps[1].position, (engine::Vec2{1280, 0.5f}));
    EXPECT_EQ(steps[2].path, "UIRoot/Name");
    EXPECT_EQ(steps[2].text, "张三 li") << "the text is the rest of the line, spaces included";
    EXPECT_EQ(steps[3].path, "UIRoot/Page Game/Name");
    EXPECT_EQ(steps[3].text, "x");
}

// The program's verbs: checked when the script is read, run at their time with their line.
TEST(InputScriptProgramVerbs, AreCheckedWhenReadAndRunAtTheirTime) {
    // The run function below holds a reference to this list, so it is declared before the app and
    // outlives it.
    std::vector<std::pair<double, std::string>> ran;
    // A verb is a name with two functions. The first judges the argument while the script is
    // parsed, where an empty Status means accepted. The second gets the same argument together
    // with the runtime once the step is due.
    engine::InputScript::Verbs verbs = {
        {"door",
         [](std::string_view argument) -> engine::Status {
             if (argument == "open" || argument == "shut") {
                 return {};
             }
             return engine::Error{"a door opens or shuts"};
         },
         [&ran](engine::Runtime& runtime, const std::string& argument) {
             ran.emplace_back(runtime.clock().gameTime, argument);
         }}};

    // The check's own text is kept and gets the line number and the verb's name put before it.
    auto refused = engine::InputScript::parse("1 door ajar", "doors", verbs);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("line 1: door: a door opens or shuts"), std::string::npos)
        << refused.error();
    // The closing bracket in the fragment shows that the added verb stands last in the list, after
    // the built-in quit.
    auto unknown = engine::InputScript::parse("1 window open", "doors", verbs);
    ASSERT_FALSE(unknown.ok());
    EXPECT_NE(unknown.error().find("quit, door)"), std::string::npos)
        << "the list of verbs names the program's own: " << unknown.error();
    // The text is the same kind that passes below with the verbs given. Verbs are passed to each
    // parse and are not remembered from the calls above.
    EXPECT_FALSE(engine::InputScript::parse("1 door open", "doors").ok())
        << "a verb exists only for the program that adds it";

    auto script = engine::InputScript::parse("0.5 door open\n1 door shut\n", "doors", verbs);
    ASSERT_TRUE(script.ok()) << script.error();
    testing_support::EngineTestApp test;
    // The script takes effect only as a stage of the runtime, which becomes its owner. The result
    // has been moved from and must not be used afterwards.
    test.app().runtime().addStage(std::make_unique<engine::InputScript>(std::move(script.value())));
    test.app().runFor(2);
    ASSERT_EQ(ran.size(), 2u);
    // A step can only run on a frame, so it may miss its written time a little. The allowance is
    // two frames at 60 per second, about 0.033 seconds.
    EXPECT_NEAR(ran[0].first, 0.5, 2.0 / 60);
    EXPECT_EQ(ran[0].second, "open");
    EXPECT_EQ(ran[1].second, "shut");
}

/// Notes the frames on which the left arrow went down, and the pointer events it saw.
class Listener : public engine::Component {
public:
    std::vector<double> leftPresses;
    std::vector<engine::GuiEvent> events;

protected:
    // What is stored is the game time in seconds, not a frame number. A key that is merely held
    // adds nothing, because keyDown is true just for the frame of the press.
    void update() override {
        if (engine::Runtime::instance().stage<engine::Input>()->keyDown(
                engine::KeyCode::LeftArrow)) {
            leftPresses.push_back(engine::Runtime::instance().clock().gameTime);
        }
    }
    void onGuiEvent(const engine::GuiEvent& event) override { events.push_back(event); }
};

TEST(InputScriptRun, StepsReachTheGameAtTheirTimes) {
    testing_support::EngineTestApp test;
    auto& listener = test.scene().createObject("listener").addComponent<Listener>();
    auto script = engine::InputScript::parse("0.25 key left\n0.5 swipe right\n1 quit\n", "run");
    ASSERT_TRUE(script.ok());
    test.app().runtime().addStage(std::make_unique<engine::InputScript>(std::move(script.value())));
    // The run is asked to last five seconds so that only the quit step at 1 can explain an earlier
    // end.
    test.app().runFor(5);

    ASSERT_EQ(listener.leftPresses.size(), 1u);
    EXPECT_NEAR(listener.leftPresses[0], 0.25, 2.0 / 60);
    // A swipe is one press and one release with no events between them. Going right, the release
    // lies 300 pixels further in x at an unchanged y.
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[0].type, engine::GuiEvent::Type::PointerDown);
    EXPECT_EQ(listener.events[1].type, engine::GuiEvent::Type::PointerUp);
    EXPECT_FLOAT_EQ(listener.events[1].position.x - listener.events[0].position.x, 300);
    EXPECT_FLOAT_EQ(listener.events[1].position.y, listener.events[0].position.y);
    EXPECT_TRUE(test.app().runtime().quitRequested());
    EXPECT_LT(test.app().runtime().clock().gameTime, 1.1) << "quit ends the run";
}

TEST(InputScriptRun, PressAndReleaseMakeAnyDragAtDesignPixels) {
    testing_support::EngineTestApp test;
    auto& listener = test.scene().createObject("listener").addComponent<Listener>();
    // Press and release are separate steps, so a script chooses both ends and the duration of a
    // drag: here from (640, 300) to (440, 450) in 0.1 seconds. The third step has no press before
    // it.
    auto script = engine::InputScript::parse(
        "0.1 press 640 300\n0.2 release 440 450\n0.3 release 100 100\n", "drag");
    ASSERT_TRUE(script.ok());
    test.app().runtime().addStage(std::make_unique<engine::InputScript>(std::move(script.value())));
    test.app().runFor(0.5);

    ASSERT_EQ(listener.events.size(), 3u);
    EXPECT_EQ(listener.events[0].type, engine::GuiEvent::Type::PointerDown);
    EXPECT_EQ(listener.events[0].position, (engine::Vec2{640, 300}));
    EXPECT_EQ(listener.events[1].type, engine::GuiEvent::Type::PointerUp);
    EXPECT_EQ(listener.events[1].position, (engine::Vec2{440, 450}));
    EXPECT_EQ(listener.events[2].type, engine::GuiEvent::Type::PointerUp)
        << "a release without a press still arrives";
}

TEST(InputScriptRun, TypeFillsTheInputFieldAtAPath) {
    ui_test::UiTestScene ui;
    auto& back = ui.box(ui.canvasObject, "Name", {400, 60}, {0, 100}, {1, 1, 1, 1});
    auto& field = back.sceneObject().addComponent<engine::InputField>();
    field.setTextComponent(
        &ui.place(back.sceneObject(), "Text", {380, 60}).addComponent<engine::Text>());
    // The second path matches no object. It comes later, so its failure cannot keep the first step
    // from filling the field.
    auto script = engine::InputScript::parse(
        "0.1 type Canvas/Name 张三 li\n0.5 type Canvas/Nobody text\n", "typing");
    ASSERT_TRUE(script.ok()) << script.error();
    ui.app().runtime().addStage(std::make_unique<engine::InputScript>(std::move(script.value())));
    // The capture has to exist before the run, since it records only lines written during its
    // lifetime.
    engine::LogCapture log;
    ui.app().runFor(1);

    // The field ends up focused, and the error for the wrong path speaks of a click although the
    // verb is type: typing starts by clicking the object.
    EXPECT_EQ(field.text(), "张三 li");
    EXPECT_TRUE(field.isFocused());
    EXPECT_TRUE(log.contains("cannot click Canvas/Nobody")) << "a wrong path is an error line";
}

}  // namespace

namespace {

TEST(InputScriptRun, AWrongPathIsLoggedAsOnePrintableLine) {
    // Parsing accepts these bytes in a path, and they are made printable when the failure is
    // logged. Escape becomes \x1B and the invalid byte becomes \xFF, but a carriage return turns
    // into a space, so "A\rB" is logged as "A B".
    const struct {
        const char* name;
        std::string step;
        std::string logged;
    } cases[] = {
        {"click", "0.1 click Canvas/\x1b[2J\x07Gone\xff\n", "Canvas/\\x1B[2J\\x07Gone\\xFF"},
        {"type", "0.1 type \"Canvas/A\rB\x1b\" text\n", "Canvas/A B\\x1B"},
    };
    for (const auto& c : cases) {
        // A new app for each case keeps the previous script's stage and its log lines out of this
        // one.
        testing_support::EngineTestApp test;
        auto script = engine::InputScript::parse(c.step, "bytes");
        ASSERT_TRUE(script.ok()) << c.name << ": " << script.error();
        test.app().runtime().addStage(
            std::make_unique<engine::InputScript>(std::move(script.value())));
        engine::LogCapture log;
        test.app().runFor(0.3);
        ASSERT_TRUE(log.contains(c.logged)) << c.name << ": " << log.texts().size();
        for (const std::string& line : log.texts()) {
            // The casts matter where char is signed: a byte of a UTF-8 character, 0x80 or above,
            // would be negative and pass for a control byte below 0x20. Line feeds are below 0x20
            // too, so this also proves that each entry is a single line.
            for (const char byte : line) {
                EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f ||
                             static_cast<unsigned char>(byte) == 0xff)
                    << c.name << ": " << line;
            }
        }
    }
}

}  // namespace
