#pragma once

#include <map>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/input/InputEvent.h"

union SDL_Event;
struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace engine {

class InputQueue;
class PointerState;
class Runtime;

/// Turns SDL's keyboard, mouse, touch, game pad and joystick events into input events for the
/// next frame, with positions in render pixels; keeps the pads open and their sticks' and
/// d-pads' last readings.
class DeviceEvents {
public:
    /// Opens the game pads of windowed runs; `window` is the App's window there, else nullptr.
    DeviceEvents(Runtime& runtime, SDL_Window* window, InputQueue& queue, PointerState& pointer);
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;
    ~DeviceEvents();

    /// Queues what one SDL event means, if anything.
    void handle(const SDL_Event& event);
    /// The strongest stick or d-pad reading of any pad on one axis, -1 to +1.
    float strongestAxis(bool horizontal) const;

    /// The engine's key number for an SDL key, or 0 for keys it has no number for.
    static int keyCodeFromSdl(int sdlKey);

private:
    /// An opened pad: a game controller (SDL knows its layout) or a plain joystick, whose
    /// first two axes, hat and buttons are read by their raw numbers.
    struct Pad {
        int instance = -1;
        _SDL_GameController* controller = nullptr;
        _SDL_Joystick* joystick = nullptr;
        int number = 0;
    };

    void pointer(InputEvent::Kind kind, Vec2 position, int button);
    Vec2 windowToRender(float x, float y) const;
    void padButton(int instance, int button, bool down);
    void padAxis(int instance, int axis, int raw);
    void openPad(int deviceIndex);
    void closePad(int instance);
    void openJoystick(int deviceIndex);
    bool isPlainJoystick(int instance) const;
    void joystickButton(int instance, int button, bool down);
    void joystickAxis(int instance, int axis, int raw);
    void joystickHat(int instance, int hat);
    int padNumberOf(int instance) const;
    int addPad(Pad pad);
    void pushPadButton(int padNumber, int button, bool down);
    static float shapeAxis(float value);

    Runtime& m_runtime;
    SDL_Window* m_window;
    InputQueue& m_queue;
    PointerState& m_pointer;
    std::vector<Pad> m_pads;
    // Pads push their sticks and d-pads here; the frame reads the stronger of the two.
    std::map<int, Vec2> m_stickByPad;
    std::map<int, Vec2> m_dpadByPad;
    bool m_sdlControllers = false;
};

}  // namespace engine
