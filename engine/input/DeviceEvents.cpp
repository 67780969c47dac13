/*
 * Routes SDL events by type along two paths. Keys, text, pointer changes and numbered buttons go
 * on the shared InputQueue as they arrive, while stick and d-pad positions are stored per device
 * and read directly through strongestAxis, without passing through the queue. A device is first
 * announced by an added event carrying a device index; opening it yields the instance id under
 * which later events and both reading maps know it. Game controllers and plain joysticks share one
 * pad list, and whichever handle a Pad holds decides how it is read and closed.
 */
#include "engine/input/DeviceEvents.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/input/InputQueue.h"
#include "engine/input/KeyCode.h"
#include "engine/input/PointerState.h"
#include "engine/log/Log.h"
#include "engine/render/Letterbox.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

// Sticks rest a little off centre and rarely reach the last few percent of their travel.
constexpr float kDeadZone = 0.19f;
// A reading of at least this size counts as full travel: 0.96 becomes exactly 1, while 0.94 stays
// 0.94.
constexpr float kFullDeflection = 0.95f;

// Queue events carry key codes as plain ints, and pad codes are formed by adding offsets to an
// enum value, so the scoped enum has to be cast.
constexpr int code(KeyCode key) {
    return static_cast<int>(key);
}

// Pad buttons in the numbering's order: A, B, X, Y, the shoulders, back, start, the sticks.
int padButtonNumber(int sdlButton) {
    // The mapping is spelled out because SDL orders its buttons differently: the left shoulder is
    // 9 in SDL but 4 here.
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return 0;
        case SDL_CONTROLLER_BUTTON_B:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
            return 2;
        case SDL_CONTROLLER_BUTTON_Y:
            return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return 5;
        case SDL_CONTROLLER_BUTTON_BACK:
            return 6;
        case SDL_CONTROLLER_BUTTON_START:
            return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return 9;
        // Buttons outside the numbering, such as the guide button, give -1, which padButton takes
        // as a sign to queue nothing.
        default:
            return -1;
    }
}

}  // namespace

// No pad is opened here. SDL also sends added events for devices that are already plugged in, so
// handle opens those the same way as later arrivals.
DeviceEvents::DeviceEvents(Runtime& runtime, SDL_Window* window, InputQueue& queue,
                           PointerState& pointer)
    : m_runtime(runtime), m_window(window), m_queue(queue), m_pointer(pointer) {
    // The flag is set only after a successful start, so the destructor's quit matches it. Starting
    // game controllers also starts SDL's joystick subsystem, which openJoystick checks for.
    if (!runtime.headless() && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        m_sdlControllers = true;
    }
}

// Device handles are closed before the subsystem is quit, since they belong to it.
DeviceEvents::~DeviceEvents() {
    for (Pad& pad : m_pads) {
        if (pad.controller != nullptr) {
            SDL_GameControllerClose(pad.controller);
        }
        if (pad.joystick != nullptr) {
            SDL_JoystickClose(pad.joystick);
        }
    }
    if (m_sdlControllers) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// ---- key numbers ----------------------------------------------------------------------------

int DeviceEvents::keyCodeFromSdl(int sdlKey) {
    // SDL gives letters and digits their character codes, so they pass through unchanged: the A
    // key is 97 with or without Shift.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) {
        return sdlKey;
    }
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
        return sdlKey;
    }
    // Both numberings run without gaps from F1 to F12, so the distance from F1 carries over: F3
    // becomes the engine's F1 + 2.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) {
        return code(KeyCode::F1) + (sdlKey - SDLK_F1);
    }
    switch (sdlKey) {
        case SDLK_BACKSPACE:
            return code(KeyCode::Backspace);
        case SDLK_TAB:
            return code(KeyCode::Tab);
        case SDLK_RETURN:
            return code(KeyCode::Return);
        case SDLK_ESCAPE:
            return code(KeyCode::Escape);
        // The Back key of Android remotes and phones.
        case SDLK_AC_BACK:
            return code(KeyCode::Escape);
        case SDLK_SPACE:
            return code(KeyCode::Space);
        case SDLK_DELETE:
            return code(KeyCode::Delete);
        case SDLK_KP_ENTER:
            return code(KeyCode::KeypadEnter);
        // The centre key of a TV remote's d-pad.
        case SDLK_SELECT:
            return code(KeyCode::RemoteSelect);
        case SDLK_UP:
            return code(KeyCode::UpArrow);
        case SDLK_DOWN:
            return code(KeyCode::DownArrow);
        case SDLK_RIGHT:
            return code(KeyCode::RightArrow);
        case SDLK_LEFT:
            return code(KeyCode::LeftArrow);
        case SDLK_INSERT:
            return code(KeyCode::Insert);
        case SDLK_HOME:
            return code(KeyCode::Home);
        case SDLK_END:
            return code(KeyCode::End);
        case SDLK_PAGEUP:
            return code(KeyCode::PageUp);
        case SDLK_PAGEDOWN:
            return code(KeyCode::PageDown);
        case SDLK_RSHIFT:
            return code(KeyCode::RightShift);
        case SDLK_LSHIFT:
            return code(KeyCode::LeftShift);
        case SDLK_RCTRL:
            return code(KeyCode::RightControl);
        case SDLK_LCTRL:
            return code(KeyCode::LeftControl);
        case SDLK_RALT:
            return code(KeyCode::RightAlt);
        case SDLK_LALT:
            return code(KeyCode::LeftAlt);
        // Space (32) and Delete (127) have cases above, so the open range 33 to 126 is what
        // remains: a minus key returns 45. Anything else gives 0, which handle treats as a key to
        // ignore.
        default:
            // Other printable keys keep their character code.
            return sdlKey > 32 && sdlKey < 127 ? sdlKey : 0;
    }
}

// Compares by size but returns the signed value, so readings of 0.4 and -0.6 give -0.6. With no
// pads, or all of them at rest, the result is 0.
float DeviceEvents::strongestAxis(bool horizontal) const {
    float strongest = 0;
    auto consider = [&](const std::map<int, Vec2>& readings) {
        for (const auto& [pad, reading] : readings) {
            const float value = horizontal ? reading.x : reading.y;
            // The strict comparison keeps the earlier reading on a tie. Sticks are considered
            // before d-pads, so a stick at +1 wins over a d-pad at -1.
            if (std::fabs(value) > std::fabs(strongest)) {
                strongest = value;
            }
        }
    };
    consider(m_stickByPad);
    consider(m_dpadByPad);
    return strongest;
}

void DeviceEvents::pointer(InputEvent::Kind kind, Vec2 position, int button) {
    m_queue.push({.kind = kind, .code = button, .position = position});
}

// Turns a raw axis fraction into a usable reading with a dead centre and a reachable maximum.
float DeviceEvents::shapeAxis(float value) {
    // Clamping comes first because SDL's lowest raw value, -32768, divided by 32767 falls slightly
    // below -1.
    value = std::clamp(value, -1.0f, 1.0f);
    if (std::fabs(value) < kDeadZone) {
        return 0;
    }
    if (std::fabs(value) >= kFullDeflection) {
        return value > 0 ? 1.0f : -1.0f;
    }
    // Values between the two limits are not rescaled, so a reading steps from 0 straight to 0.19
    // as the stick leaves the dead zone.
    return value;
}

// ---- SDL events ---------------------------------------------------------------------------

Vec2 DeviceEvents::windowToRender(float x, float y) const {
    // The screen's size stands in when there is no window. With a window, its current size is
    // asked for on each call, so a resize takes effect with the next event.
    const Screen& screen = m_runtime.screen();
    int width = screen.width();
    int height = screen.height();
    if (SDL_Window* window = m_window) {
        SDL_GetWindowSize(window, &width, &height);
    }
    // The picture may fill only part of the window, so the same fit used for placing it is needed
    // to map a window point back to render pixels.
    const Letterbox box =
        Letterbox::fit(screen.renderWidth(), screen.renderHeight(), width, height);
    return box.toRender({x, y}, screen.renderWidth(), screen.renderHeight());
}

void DeviceEvents::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL repeats key-down events while a key is held. They are dropped here so that one
            // physical press queues one KeyDown; repeated characters still arrive separately as
            // text events.
            if (event.key.repeat != 0) {
                return;
            }
            const int keyCode = keyCodeFromSdl(event.key.keysym.sym);
            if (keyCode != 0) {
                const auto kind =
                    event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                m_queue.push({.kind = kind, .code = keyCode});
            }
            return;
        }
        case SDL_TEXTINPUT:
            m_queue.push({.kind = InputEvent::Kind::Text, .text = event.text.text});
            return;
        case SDL_TEXTEDITING:
            m_queue.push({.kind = InputEvent::Kind::Composition, .text = event.edit.text});
            return;
        case SDL_MOUSEMOTION:
            // SDL can also report touches as mouse events under this special id. Letting them
            // through would queue each touch twice, once here and once from the finger events.
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                pointer(InputEvent::Kind::PointerMove,
                        windowToRender(static_cast<float>(event.motion.x),
                                       static_cast<float>(event.motion.y)),
                        0);
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) {
                return;  // touches arrive as finger events of their own
            }
            const Vec2 position = windowToRender(static_cast<float>(event.button.x),
                                                 static_cast<float>(event.button.y));
            // Left is 0, right is 1, and the middle and extra side buttons all share 2.
            const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                               : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                         : 2;
            pointer(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                      : InputEvent::Kind::PointerUp,
                    position, button);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Only the first finger down acts as the pointer.
            const long long finger = static_cast<long long>(event.tfinger.fingerId);
            // The down flag tells PointerState whether this event may claim the pointer; moves and
            // releases from a finger it does not accept stop here.
            if (!m_pointer.takesFinger(finger, event.type == SDL_FINGERDOWN)) {
                return;
            }
            int width = m_runtime.screen().width();
            int height = m_runtime.screen().height();
            if (SDL_Window* window = m_window) {
                SDL_GetWindowSize(window, &width, &height);
            }
            // Finger positions come as fractions of the window, so they are scaled up first: 0.5
            // across a window 1280 wide is 640. The result then takes the same route as a mouse
            // position.
            const Vec2 position = windowToRender(event.tfinger.x * width, event.tfinger.y * height);
            if (event.type == SDL_FINGERDOWN) {
                pointer(InputEvent::Kind::PointerDown, position, 0);
            } else if (event.type == SDL_FINGERUP) {
                pointer(InputEvent::Kind::PointerUp, position, 0);
                // The finger is let go only once its release has been queued, so a down event from
                // another finger comes after that release on the queue.
                m_pointer.releaseFinger();
            } else {
                pointer(InputEvent::Kind::PointerMove, position, 0);
            }
            return;
        }
        // In added events `which` is a device index, valid for opening; in removed, button and
        // axis events it is the instance id. The two must not be mixed.
        case SDL_CONTROLLERDEVICEADDED:
            openPad(event.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(event.cdevice.which);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(event.cbutton.which, event.cbutton.button,
                      event.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        case SDL_CONTROLLERAXISMOTION:
            padAxis(event.caxis.which, event.caxis.axis, event.caxis.value);
            return;
        // SDL reports game controllers as joysticks too; only plain joysticks are read here.
        case SDL_JOYDEVICEADDED:
            openJoystick(event.jdevice.which);
            return;
        case SDL_JOYDEVICEREMOVED:
            // A game controller also sends this joystick event. The check leaves its closing to
            // SDL_CONTROLLERDEVICEREMOVED.
            if (isPlainJoystick(event.jdevice.which)) {
                closePad(event.jdevice.which);
            }
            return;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            joystickButton(event.jbutton.which, event.jbutton.button,
                           event.type == SDL_JOYBUTTONDOWN);
            return;
        case SDL_JOYAXISMOTION:
            joystickAxis(event.jaxis.which, event.jaxis.axis, event.jaxis.value);
            return;
        case SDL_JOYHATMOTION:
            joystickHat(event.jhat.which, event.jhat.value);
            return;
        default:
            return;
    }
}

// Opens a device whose layout SDL knows. A failure is logged and adds no pad, so the game runs on
// without it.
void DeviceEvents::openPad(int deviceIndex) {
    if (!m_sdlControllers) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        Log::warning(std::string("cannot open a game pad: ") + SDL_GetError());
        return;
    }
    // The instance id is taken from the controller's underlying joystick, because that is the id
    // later events carry.
    addPad({SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), controller, nullptr,
            0});
}

void DeviceEvents::openJoystick(int deviceIndex) {
    // Devices SDL recognises as game controllers are skipped, as they get their own added event
    // and openPad handles them. Opening them here too would list them twice.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 || SDL_IsGameController(deviceIndex)) {
        return;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (joystick == nullptr) {
        Log::warning(std::string("cannot open a joystick: ") + SDL_GetError());
        return;
    }
    addPad({SDL_JoystickInstanceID(joystick), nullptr, joystick, 0});
}

// Stores an opened pad, replacing the placeholder number its caller passed in.
int DeviceEvents::addPad(Pad pad) {
    // The lowest number no other pad holds, so a pad plugged in again gets its number back.
    int number = 0;
    // Each candidate is checked against the whole list, since the list's order need not follow the
    // numbers. With pads 0 and 2 open, 0 is taken and 1 is free, so the new pad becomes 1.
    while (std::any_of(m_pads.begin(), m_pads.end(),
                       [&](const Pad& other) { return other.number == number; })) {
        ++number;
    }
    pad.number = number;
    m_pads.push_back(pad);
    return number;
}

// The guard for the raw joystick handlers. It is false for game controllers and unknown ids, so a
// controller's duplicate joystick events are not read a second time with raw numbering.
bool DeviceEvents::isPlainJoystick(int instance) const {
    return std::any_of(m_pads.begin(), m_pads.end(), [&](const Pad& pad) {
        return pad.instance == instance && pad.joystick != nullptr;
    });
}

int DeviceEvents::padNumberOf(int instance) const {
    const auto pad = std::find_if(m_pads.begin(), m_pads.end(),
                                  [&](const Pad& p) { return p.instance == instance; });
    return pad == m_pads.end() ? 0 : pad->number;
}

// Works for both kinds of device by closing whichever handle is set. An id that is not in the list
// changes nothing.
void DeviceEvents::closePad(int instance) {
    for (auto it = m_pads.begin(); it != m_pads.end(); ++it) {
        if (it->instance == instance) {
            if (it->controller != nullptr) {
                SDL_GameControllerClose(it->controller);
            }
            if (it->joystick != nullptr) {
                SDL_JoystickClose(it->joystick);
            }
            // The last readings go with the pad; otherwise a stick held over while it was
            // unplugged would keep steering through strongestAxis.
            m_stickByPad.erase(instance);
            m_dpadByPad.erase(instance);
            m_pads.erase(it);
            // Erasing invalidates the iterator, so the loop must not go on.
            return;
        }
    }
}

// D-pad directions become axis readings and queue no key events; the other numbered buttons become
// key events.
void DeviceEvents::padButton(int instance, int button, bool down) {
    const int padNumber = padNumberOf(instance);
    // Indexing the map creates a centred reading on a device's first event, so no separate setup
    // is needed.
    Vec2& dpad = m_dpadByPad[instance];
    const float press = down ? 1.0f : 0.0f;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            dpad.y = press;
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            dpad.y = -press;
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            dpad.x = -press;
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            dpad.x = press;
            return;
        default:
            break;
    }
    const int number = padButtonNumber(button);
    if (number < 0) {
        return;
    }
    pushPadButton(padNumber, number, down);
}

// Queues a button under up to two codes, so a game can ask about a button on any pad or on a
// particular one.
void DeviceEvents::pushPadButton(int padNumber, int button, bool down) {
    // Plain joysticks pass raw button numbers, which may exceed a pad's block of codes. Without
    // this limit they would spill into the next pad's block.
    if (button < 0 || button >= kButtonsPerPad) {
        return;
    }
    const auto kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    m_queue.push({.kind = kind, .code = code(KeyCode::JoystickButton0) + button});
    // Each pad has its own run of kButtonsPerPad codes: button 2 on pad 1 lands at
    // Joystick1Button0 + kButtonsPerPad + 2. Pads numbered beyond the last block send just the
    // shared code.
    if (padNumber < kNumberedPads) {
        m_queue.push(
            {.kind = kind,
             .code = code(KeyCode::Joystick1Button0) + kButtonsPerPad * padNumber + button});
    }
}

// Only the left stick is stored; the right stick and the triggers leave the reading as it was.
void DeviceEvents::padAxis(int instance, int sdlAxis, int raw) {
    const float value = shapeAxis(static_cast<float>(raw) / 32767.0f);
    Vec2& stick = m_stickByPad[instance];
    if (sdlAxis == SDL_CONTROLLER_AXIS_LEFTX) {
        stick.x = value;
    } else if (sdlAxis == SDL_CONTROLLER_AXIS_LEFTY) {
        stick.y = -value;  // SDL's y grows downward; the axis reads +1 pushed up
    }
}

// Raw button numbers are used as they are, because SDL has no layout for these devices to
// translate them by.
void DeviceEvents::joystickButton(int instance, int button, bool down) {
    if (isPlainJoystick(instance)) {
        pushPadButton(padNumberOf(instance), button, down);
    }
}

void DeviceEvents::joystickAxis(int instance, int axis, int raw) {
    // Axes 0 and 1 are taken as the stick's x and y; higher ones are ignored.
    if (!isPlainJoystick(instance) || axis > 1) {
        return;
    }
    const float value = shapeAxis(static_cast<float>(raw) / 32767.0f);
    Vec2& stick = m_stickByPad[instance];
    if (axis == 0) {
        stick.x = value;
    } else {
        stick.y = -value;  // pushed up reads +1
    }
}

void DeviceEvents::joystickHat(int instance, int hat) {
    if (!isPlainJoystick(instance)) {
        return;
    }
    Vec2& dpad = m_dpadByPad[instance];
    // A hat event carries the full state as bits, so both axes are rewritten together. Right and
    // up at once give (1, 1), and a centred hat has no bits set and gives (0, 0).
    dpad.x = (hat & SDL_HAT_RIGHT) != 0 ? 1.0f : ((hat & SDL_HAT_LEFT) != 0 ? -1.0f : 0.0f);
    dpad.y = (hat & SDL_HAT_UP) != 0 ? 1.0f : ((hat & SDL_HAT_DOWN) != 0 ? -1.0f : 0.0f);
}

}  // namespace engine
