/*
 * Feeds hand-made SDL events to the engine's input stage and checks what a game can read from it.
 * An event goes in through onSdlEvent, and a frame has to run before keys, axes, typed text or GUI
 * events are looked at. States such as "went down" last one frame, so the number of frames between
 * sending and asking is part of each test. Most cases share a headless app from a fixture, which a
 * second fixture extends with a virtual joystick, while the letterbox case opens a window of its
 * own.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "support/engine/EngineTestApp.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::Vec2;

// Keeps every GUI event a component receives.
class GuiLog : public engine::Cloneable<GuiLog> {
public:
    std::vector<engine::GuiEvent> events;

protected:
    void onGuiEvent(const engine::GuiEvent& event) override { events.push_back(event); }
};

// The test framework builds a new fixture for each test, so a key or stick left held in one test
// cannot leak into the next.
struct InputFixture : ::testing::Test {
    Input& input() { return *test.app().runtime().stage<Input>(); }
    // Sending alone changes nothing a test should rely on yet: run test.frames(1) before asking
    // for the result.
    void send(const SDL_Event& event) { input().onSdlEvent(event); }
    // SDL sets the repeat flag on the extra key-down events it makes while a key is held, and the
    // flag lets a test imitate them.
    void sdlKey(SDL_Keycode key, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.repeat = repeat ? 1 : 0;
        send(event);
    }
    testing_support::EngineTestApp test;
};

TEST_F(InputFixture, SdlKeysArriveUnderTheEngineNumbers) {
    struct Case {
        SDL_Keycode sdl;
        int code;
    };
    // Two SDL keys may share a number: Escape and the Back key are both 27. Keys that look alike
    // may differ: Return is 13 but the keypad's Enter is 271. Letters and digits use their ASCII
    // codes, as in 97 for a and 55 for 7.
    const Case cases[] = {
        {SDLK_UP, 273},    {SDLK_DOWN, 274},     {SDLK_RIGHT, 275},   {SDLK_LEFT, 276},
        {SDLK_ESCAPE, 27}, {SDLK_AC_BACK, 27},   {SDLK_SPACE, 32},    {SDLK_RETURN, 13},
        {SDLK_SELECT, 10}, {SDLK_KP_ENTER, 271}, {SDLK_a, 97},        {SDLK_z, 122},
        {SDLK_7, 55},      {SDLK_F1, 282},       {SDLK_BACKSPACE, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Input::keyCodeFromSdl(c.sdl), c.code) << SDL_GetKeyName(c.sdl);
        sdlKey(c.sdl, true);
        test.frames(1);
        EXPECT_TRUE(input().keyDown(c.code)) << SDL_GetKeyName(c.sdl);
        // The release is needed for the next case as well. Back follows Escape under the same
        // number, and would not count as newly pressed if 27 were still held.
        sdlKey(c.sdl, false);
        test.frames(1);
        EXPECT_FALSE(input().key(c.code));
        EXPECT_TRUE(input().keyUp(c.code));
    }
    // A key without an engine number gives 0.
    EXPECT_EQ(Input::keyCodeFromSdl(SDLK_VOLUMEUP), 0);
}

TEST_F(InputFixture, AHeldKeyIsDownOnlyOnItsFirstFrame) {
    sdlKey(SDLK_UP, true);
    test.frames(1);
    EXPECT_TRUE(input().keyDown(KeyCode::UpArrow));
    // The repeat arrives as another key-down event, yet it must not look like a second press:
    // keyDown turns false while key stays true.
    sdlKey(SDLK_UP, true, /*repeat=*/true);
    test.frames(1);
    EXPECT_FALSE(input().keyDown(KeyCode::UpArrow));
    EXPECT_TRUE(input().key(KeyCode::UpArrow));

    // An injected tap goes down for one frame and comes up on the next.
    input().pressKey(KeyCode::Space);
    test.frames(1);
    EXPECT_TRUE(input().keyDown(KeyCode::Space));
    test.frames(1);
    EXPECT_FALSE(input().key(KeyCode::Space));
    EXPECT_TRUE(input().keyUp(KeyCode::Space));
}

TEST_F(InputFixture, PadButtonsAreNumberedForAnyPadAndForTheFirstPad) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    send(event);
    test.frames(1);
    // One button sets two numbers. B is SDL's button 1, so it is 330 + 1 for any pad and 350 + 1
    // for the first pad. 330 itself would be button A and stays up.
    EXPECT_TRUE(input().keyDown(331));
    EXPECT_TRUE(input().keyDown(351));
    EXPECT_FALSE(input().keyDown(330));
}

TEST_F(InputFixture, SticksReachExactlyOneAtFullDeflection) {
    struct Case {
        Uint8 axis;
        Sint16 raw;
        float horizontal;
        float vertical;
    };
    // Raw values are divided by about 32767: 16384 gives 0.5, 31500 gives 0.96 and counts as 1,
    // and 4000 gives 0.12 and counts as 0. -32768 would come out slightly beyond -1 and has to be
    // limited. SDL reports a stick pushed up as negative, so the vertical axis changes sign.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 1, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 31500, 1, 0},  // the last few percent count as full
        {SDL_CONTROLLER_AXIS_LEFTX, 16384, 0.5f, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, 4000, 0, 0},    // resting off centre
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, 0, 1},  // pushed up
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, 0, -1},
    };
    for (const Case& c : cases) {
        // A stick axis keeps its last value until a new event comes. The other axis is therefore
        // put back to zero, or an earlier case could still show in the result.
        SDL_Event reset{};
        reset.type = SDL_CONTROLLERAXISMOTION;
        reset.caxis.axis = c.axis == SDL_CONTROLLER_AXIS_LEFTX ? SDL_CONTROLLER_AXIS_LEFTY
                                                               : SDL_CONTROLLER_AXIS_LEFTX;
        reset.caxis.value = 0;
        send(reset);
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = c.axis;
        event.caxis.value = c.raw;
        send(event);
        test.frames(1);
        EXPECT_NEAR(input().axis(Input::kHorizontalAxis), c.horizontal, 1e-3) << c.raw;
        EXPECT_NEAR(input().axis(Input::kVerticalAxis), c.vertical, 1e-3) << c.raw;
    }
    // The horizontal stick is at zero after the last case, so the -1 can come only from the
    // directional pad.
    SDL_Event dpad{};
    dpad.type = SDL_CONTROLLERBUTTONDOWN;
    dpad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    send(dpad);
    test.frames(1);
    EXPECT_EQ(input().axis(Input::kHorizontalAxis), -1);

    engine::LogCapture log;
    // An unknown axis reads as 0 and is reported once per name, not once per call. A game asking
    // every frame would otherwise flood the log.
    EXPECT_EQ(input().axis("Wheel"), 0);
    EXPECT_EQ(input().axis("Wheel"), 0);
    EXPECT_EQ(log.count("no input axis named \"Wheel\""), 1);
}

TEST_F(InputFixture, MouseAndTouchPressesBecomeGuiEventsInRenderPixels) {
    auto& log = test.scene().createObject("Listener").addComponent<GuiLog>();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 200;
    send(down);
    // Copying the press keeps y at 200, so only x differs between the two ends.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.x = 300;
    send(up);
    // A touch: normalised coordinates over the 1280 x 720 screen.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // Over 1280 x 720 this is (0.5 * 1280, 0.25 * 720) = (640, 180).
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    send(finger);
    SDL_Event synthetic = down;
    synthetic.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of the touch is ignored
    send(synthetic);
    finger.type = SDL_FINGERUP;
    send(finger);
    test.frames(1);

    // Five events went in and four come out, because the mouse copy of the touch is dropped. All
    // of them arrive in one frame, in the order they were sent; none replaces an earlier one.
    ASSERT_EQ(log.events.size(), 4u);
    using Type = engine::GuiEvent::Type;
    EXPECT_EQ(log.events[0].type, Type::PointerDown);
    EXPECT_EQ(log.events[0].position, (Vec2{100, 200}));
    EXPECT_EQ(log.events[1].type, Type::PointerUp);
    EXPECT_EQ(log.events[1].position, (Vec2{300, 200}));
    EXPECT_EQ(log.events[2].position, (Vec2{640, 180}));
    EXPECT_EQ(log.events[3].type, Type::PointerUp);
    // The pointer state is shared by mouse and touch and follows the latest event, here the lifted
    // finger.
    EXPECT_EQ(input().pointerPosition(), (Vec2{640, 180}));
    EXPECT_FALSE(input().pointerHeld());
}

TEST_F(InputFixture, TypedTextAndCompositionLastTheirFrame) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed array, so the copy is bounded by its size and always ends in a
    // zero byte.
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "你好");
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::snprintf(editing.edit.text, sizeof(editing.edit.text), "%s", "shi");
    send(text);
    send(editing);
    test.frames(1);
    EXPECT_EQ(input().typedText(), "你好");
    EXPECT_EQ(input().composition(), "shi");
    // With no new events, the typed text is gone after its frame, or it would be entered twice.
    // The composition outlasts the frame.
    test.frames(1);
    EXPECT_EQ(input().typedText(), "");
    EXPECT_EQ(input().composition(), "shi");  // still being composed
}

TEST_F(InputFixture, ClickingAnObjectByPathPressesAtItsCentre) {
    auto& log = test.scene().createObject("Listener").addComponent<GuiLog>();
    engine::SceneObject& canvas = test.scene().createObject("Canvas");
    engine::SceneObject& target = canvas.createChild("Target");
    target.transform().setLocalPosition({100, 50, 0});  // right of and above the centre
    ASSERT_TRUE(input().click("Canvas/Target").ok());
    test.frames(1);
    ASSERT_EQ(log.events.size(), 2u);
    // The scene's y points up and the render pixels' y points down. From the centre (640, 360),
    // the object at (100, 50) lands at 640 + 100 = 740 and 360 - 50 = 310.
    EXPECT_EQ(log.events[0].position, (Vec2{740, 310}));
    EXPECT_EQ(log.events[1].type, engine::GuiEvent::Type::PointerUp);

    // A refused click says why and queues nothing: after another frame the log still holds the two
    // events of the first click.
    target.setActive(false);
    const auto inactive = input().click("Canvas/Target");
    ASSERT_FALSE(inactive.ok());
    EXPECT_NE(inactive.error().find("not active"), std::string::npos);
    EXPECT_FALSE(input().click("Canvas/Nothing").ok());
    test.frames(1);
    EXPECT_EQ(log.events.size(), 2u);
}

}  // namespace

namespace {

// In a window of another shape the picture is letterboxed; pointer positions are given in
// the picture's render pixels.
TEST(InputWindowTest, WindowPointsMapIntoTheLetterboxedPicture) {
    // The dummy driver offers windows without a display. The variable has to be set before the app
    // starts SDL's video, and it stays set for the rest of the process.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Log::setConsoleEnabled(false);
    testing_support::TempFolder folder;
    engine::AppOptions options;
    // The window's size and the picture's resolution are set apart, and their shapes have to
    // differ for bars to appear.
    options.headless = false;
    options.width = 1600;
    options.height = 1000;
    options.dataDir = folder.path();
    engine::App app(options);
    // Without a window there is nothing to map, so the test is skipped and not failed.
    if (app.window() == nullptr) {
        GTEST_SKIP() << "no window on this machine";
    }
    app.runtime().screen().setResolution(1280, 720, false);
    auto& log = app.runtime().scene().createObject("Listener").addComponent<GuiLog>();
    // Scaled by 1.25 to 1600 x 900, with bars of 50 above and below.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // The scale is the smaller of 1600 / 1280 = 1.25 and 1000 / 720 = 1.39. Take off the bar, then
    // divide: x is 800 / 1.25 = 640 and y is (550 - 50) / 1.25 = 400.
    down.button.x = 800;
    down.button.y = 550;
    app.runtime().stage<Input>()->onSdlEvent(down);
    app.step(1.0 / 60.0);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].position, (Vec2{640, 400}));
}

}  // namespace

namespace {

/// A plain joystick (no game-controller layout), made by SDL as a virtual device.
class JoystickFixture : public InputFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // The device has two axes, four buttons and one hat. It must not be known as a game
        // controller, or its input would belong to the controller events instead.
        deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 1);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        ASSERT_FALSE(SDL_IsGameController(deviceIndex));
        instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        SDL_Event added{};
        added.type = SDL_JOYDEVICEADDED;
        // In this one event SDL puts the device index into which. The removal, axis, hat and
        // button events carry the instance id, so the two numbers must not be swapped.
        added.jdevice.which = deviceIndex;
        send(added);
    }
    void TearDown() override {
        // The input stage is told first, while the virtual device still exists, and only then is
        // the device detached.
        SDL_Event removed{};
        removed.type = SDL_JOYDEVICEREMOVED;
        removed.jdevice.which = instance;
        send(removed);
        SDL_JoystickDetachVirtual(deviceIndex);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    // The raw value has to fit 16 signed bits, since the cast would silently change a larger one.
    // The device id is a parameter so that a test can also speak for a foreign device.
    void axisTo(int axis, int raw, int which) {
        SDL_Event event{};
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.which = which;
        event.jaxis.axis = static_cast<Uint8>(axis);
        event.jaxis.value = static_cast<Sint16>(raw);
        send(event);
    }

    int deviceIndex = -1;
    SDL_JoystickID instance = -1;
};

TEST_F(JoystickFixture, APlainJoystickFeedsTheAxesAndButtons) {
    axisTo(0, -32768, instance);
    axisTo(1, -32768, instance);
    test.frames(1);
    EXPECT_EQ(input().axis(Input::kHorizontalAxis), -1);
    EXPECT_EQ(input().axis(Input::kVerticalAxis), 1) << "pushed up";

    // Both stick axes return to the centre first, so that the values below come from the hat
    // alone.
    axisTo(0, 0, instance);
    axisTo(1, 0, instance);
    SDL_Event hat{};
    hat.type = SDL_JOYHATMOTION;
    hat.jhat.which = instance;
    // A diagonal is one hat value with two direction bits, so a single event moves both axes.
    hat.jhat.value = SDL_HAT_RIGHTDOWN;
    send(hat);
    test.frames(1);
    EXPECT_EQ(input().axis(Input::kHorizontalAxis), 1);
    EXPECT_EQ(input().axis(Input::kVerticalAxis), -1);

    SDL_Event button{};
    button.type = SDL_JOYBUTTONDOWN;
    button.jbutton.which = instance;
    button.jbutton.button = 2;
    send(button);
    test.frames(1);
    // As with pads, the button's index is added to two bases: one for any joystick and one for the
    // first.
    EXPECT_TRUE(input().keyDown(static_cast<int>(engine::KeyCode::JoystickButton0) + 2));
    EXPECT_TRUE(input().keyDown(static_cast<int>(engine::KeyCode::Joystick1Button0) + 2));
}

TEST_F(JoystickFixture, JoystickEventsOfOtherDevicesAreLeftToTheControllerPath) {
    // SDL repeats every game controller's input as joystick events; those must not count twice.
    axisTo(0, 32767, instance + 100);
    test.frames(1);
    EXPECT_EQ(input().axis(Input::kHorizontalAxis), 0);
}

}  // namespace
