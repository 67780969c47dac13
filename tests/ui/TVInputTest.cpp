// The remote, keyboard and pad readers: each press counts once, on the frame it happens.

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "support/TestApp.h"
#include "ui/TVInput.h"

namespace {

using engine::KeyCode;

// Feeds the input stage directly, either with SDL events or by key and axis calls, and then asks
// the static readers of TVInput. Those readers keep their last axis values outside this fixture,
// so a new TestApp alone does not reset them.
class TVInputTest : public testing::Test {
protected:
    engine::Input& input() { return *test.app().runtime().stage<engine::Input>(); }
    void send(const SDL_Event& event) { input().onSdlEvent(event); }
    void SetUp() override { test.hostGameServices(); }

    testing_support::TestApp test;
};

// Each case of a table starts from no stored reading, as a fresh run does.
void forgetReadings() {
    // The accessors return references to the stored values, so assigning through them resets what
    // the readers compare with.
    TVInput::AxisHorizontal() = 0;
    TVInput::AxisVertical() = 0;
}

// One frame of a player's input, then the readers in the order given, each answer recorded.
struct Frame {
    // The input is applied before the frame runs and the readers are asked after it. Their order
    // matters: a reader may store the axis value it saw, which changes what the next one answers.
    std::function<void(engine::Input&)> act;
    std::vector<bool (*)()> readers;
    std::vector<bool> expected;
};

void playFrames(testing_support::TestApp& test, engine::Input& input, const char* name,
                const std::vector<Frame>& frames) {
    int index = 0;
    for (const Frame& frame : frames) {
        frame.act(input);
        test.frames(1);
        std::vector<bool> answers;
        for (auto* reader : frame.readers) {
            // A reader is called once per listed entry and its answer kept, because asking again
            // could give another answer in the same frame.
            answers.push_back(reader());
        }
        EXPECT_EQ(answers, frame.expected) << name << ", frame " << index;
        ++index;
    }
}

void axis(engine::Input& input, const char* name, float value) {
    input.setAxis(name, value);
}

TEST_F(TVInputTest, DirectionsReportOnceAtFullDeflection) {
    using R = bool (*)();
    const R up = &TVInput::IsUpKeyDown;
    const R down = &TVInput::IsDownKeyDown;
    const R left = &TVInput::IsLeftKeyDown;
    const R right = &TVInput::IsRightKeyDown;
    const auto nothing = [](engine::Input&) {};
    // Returns an action that holds its own copy of the deflection, since the action runs later,
    // when the table is played.
    const auto vertical = [](float v) {
        return [v](engine::Input& in) { axis(in, "VerticalJoystick", v); };
    };
    const auto horizontal = [](float v) {
        return [v](engine::Input& in) { axis(in, "HorizontalJoystick", v); };
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    // The stick cases tell a new push from a held one: full deflection reports once, stays silent
    // while held, and reports again only after the stick has been back at 0.
    const Case cases[] = {
        {"held up arrow",
         {{[](engine::Input& in) { in.holdKey(KeyCode::UpArrow); }, {up}, {true}},
          {nothing, {up}, {false}},
          {nothing, {up}, {false}}}},
        {"stick held up, let go, pushed again",
         {{vertical(1), {up}, {true}},
          {nothing, {up}, {false}},
          {vertical(0), {up, down}, {false, false}},
          {vertical(1), {up}, {true}}}},
        {"half way is no press", {{vertical(0.5f), {up, down}, {false, false}}}},
        {"from full up straight to full down",
         {{vertical(1), {up}, {true}}, {vertical(-1), {up, down}, {true, true}}}},
        {"stick held down", {{vertical(-1), {down}, {true}}, {nothing, {down}, {false}}}},
        {"stick left then right",
         {{horizontal(-1), {left, right}, {true, false}},
          {horizontal(1), {right, left}, {true, false}}}},
        {"the arrow keys",
         {{[](engine::Input& in) { in.pressKey(KeyCode::DownArrow); }, {down, up}, {true, false}},
          {[](engine::Input& in) { in.pressKey(KeyCode::LeftArrow); }, {left}, {true}},
          {[](engine::Input& in) { in.pressKey(KeyCode::RightArrow); }, {right}, {true}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetReadings();
        input().setAxis("VerticalJoystick", 0);
        input().setAxis("HorizontalJoystick", 0);
        // A key put down by holdKey stays down until it is released, and the held-arrow case never
        // lets go itself.
        for (int code : {273, 274, 275, 276}) {
            input().releaseKey(code);
        }
        test.frames(2);
        // The readings are cleared a second time so that nothing stored during the two settling
        // frames reaches the case.
        forgetReadings();
        playFrames(test, input(), c.name, c.frames);
    }
}

TEST_F(TVInputTest, HalfWayIsStoredSoTheOppositeReaderSeesTheChange) {
    input().setAxis("VerticalJoystick", 0.5f);
    test.frames(1);
    // Asking the up reader is what stores the 0.5: half deflection is no press, but it is
    // remembered.
    EXPECT_FALSE(TVInput::IsUpKeyDown());
    EXPECT_EQ(TVInput::AxisVertical(), 0.5f);
    input().setAxis("VerticalJoystick", -1);
    test.frames(1);
    // At full down the up reader neither reports nor stores. The stored 0.5 therefore still
    // differs from -1 when the down reader is asked, and that one reports the press and stores -1.
    // Had the up reader stored it, the down reader would see no change.
    EXPECT_FALSE(TVInput::IsUpKeyDown());
    EXPECT_EQ(TVInput::AxisVertical(), 0.5f) << "the up reader leaves full down unstored";
    EXPECT_TRUE(TVInput::IsDownKeyDown());
    EXPECT_EQ(TVInput::AxisVertical(), -1);
}

TEST_F(TVInputTest, OkAndBackFromKeysAndPads) {
    struct Case {
        const char* name;
        /// Sends the press (true) or the release (false).
        std::function<void(bool)> press;
        bool ok;
        bool back;
    };
    // Makes a press function for one key. The key is captured by value because the function
    // outlives this call and runs from the table.
    const auto sdlKey = [this](SDL_Keycode key) {
        return [this, key](bool down) {
            // The event starts zeroed, and just the type and the key symbol are filled in.
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.sym = key;
            send(event);
        };
    };
    const auto padButton = [this](SDL_GameControllerButton button) {
        return [this, button](bool down) {
            SDL_Event event{};
            event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            // SDL keeps the button of this event in a Uint8, hence the cast from the enum.
            event.cbutton.button = static_cast<Uint8>(button);
            send(event);
        };
    };
    // Pressed and let go a frame later.
    const auto code = [this](int number) {
        return [this, number](bool down) {
            if (down) {
                input().pressKey(number);
            }
        };
    };
    // Return and a plain letter are the negative cases: neither reader may answer them. No key in
    // the table counts as both OK and Back.
    const Case cases[] = {
        {"space", sdlKey(SDLK_SPACE), true, false},
        {"a remote's centre key", sdlKey(SDLK_SELECT), true, false},
        {"key code 10", code(10), true, false},
        {"return", sdlKey(SDLK_RETURN), false, false},
        {"escape", sdlKey(SDLK_ESCAPE), false, true},
        {"Android's Back", sdlKey(SDLK_AC_BACK), false, true},
        {"pad button A", padButton(SDL_CONTROLLER_BUTTON_A), true, false},
        {"pad button B", padButton(SDL_CONTROLLER_BUTTON_B), false, true},
        {"button 0 of any pad", code(330), true, false},
        {"button 1 of the first pad", code(351), false, true},
        {"a letter", sdlKey(SDLK_x), false, false},
    };
    for (const Case& c : cases) {
        c.press(true);
        test.frames(1);
        EXPECT_EQ(TVInput::IsOkKeyDown(), c.ok) << c.name;
        EXPECT_EQ(TVInput::IsBackKeyDown(), c.back) << c.name;
        test.frames(1);
        // At this point the SDL keys and pad buttons are still down, so this shows that holding is
        // not read as a second press.
        EXPECT_FALSE(TVInput::IsOkKeyDown() || TVInput::IsBackKeyDown())
            << c.name << " counts on its first frame only";
        // The release gets a frame of its own, so the next case starts with nothing held.
        c.press(false);
        test.frames(1);
    }
}

}  // namespace
