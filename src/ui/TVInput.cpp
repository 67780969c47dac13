/*
 * Answers press queries from the current input: keys through keyDown, stick directions by
 * comparing the axis with its last stored reading in the game state. Opposite directions share one
 * stored value and a query may change it: once a direction has reported a stick press, asking it
 * again in the same frame gives false unless its key is down.
 */
#include "ui/TVInput.h"

#include <initializer_list>

#include "core/GameState.h"
#include "core/ServiceSlots.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Host.h"

namespace {

using engine::KeyCode;

engine::Input* frameInput() {
    return engine::stageOf<engine::Input>(ServiceSlots::host());
}

bool anyKeyDown(std::initializer_list<KeyCode> keys) {
    const engine::Input* input = frameInput();
    if (input == nullptr) {
        return false;
    }
    for (KeyCode key : keys) {
        if (input->keyDown(key)) {
            return true;
        }
    }
    return false;
}

}  // namespace

float& TVInput::AxisHorizontal() {
    return GameState::current().part<State>().AxisHorizontal;
}

float& TVInput::AxisVertical() {
    return GameState::current().part<State>().AxisVertical;
}

bool TVInput::directionDown(int key, const char* axis, float& stored, float unstored,
                            float pressed) {
    const engine::Input* input = frameInput();
    if (input == nullptr) {
        return false;
    }
    const float reading = input->axis(axis);
    // Kept because stored may be overwritten below, while the change test still needs the earlier
    // reading.
    const float old = stored;
    // The opposite full value stays unstored, so that the opposite reader still sees it.
    if (reading != unstored && reading != old) {
        stored = reading;
    }
    // Tested after the store, so a stick that reaches full deflection in the same frame as the key
    // is not reported again on the next.
    if (input->keyDown(key)) {
        return true;
    }
    if (reading == old) {
        return false;
    }
    // For Up, starting from 0, the readings 0.5, 1, 1 give false, true, false: 0.5 is stored but
    // is not 1, and the last equals the stored value.
    return stored == pressed;
}

bool TVInput::IsUpKeyDown() {
    return directionDown(static_cast<int>(KeyCode::UpArrow), "VerticalJoystick", AxisVertical(), -1,
                         1);
}

bool TVInput::IsDownKeyDown() {
    return directionDown(static_cast<int>(KeyCode::DownArrow), "VerticalJoystick", AxisVertical(),
                         1, -1);
}

bool TVInput::IsLeftKeyDown() {
    return directionDown(static_cast<int>(KeyCode::LeftArrow), "HorizontalJoystick",
                         AxisHorizontal(), 1, -1);
}

bool TVInput::IsRightKeyDown() {
    return directionDown(static_cast<int>(KeyCode::RightArrow), "HorizontalJoystick",
                         AxisHorizontal(), -1, 1);
}

bool TVInput::IsOkKeyDown() {
    return anyKeyDown({KeyCode::RemoteSelect, KeyCode::Space, KeyCode::Joystick1Button0,
                       KeyCode::JoystickButton0});
}

bool TVInput::IsBackKeyDown() {
    return anyKeyDown({KeyCode::Escape, KeyCode::Joystick1Button1, KeyCode::JoystickButton1});
}
