/*
 * Holds the input state that game code reads during a frame. Device events and injected calls only
 * add to the queue; beginFrame then clears the one-frame state and applies the due events in
 * order, which changes keys, text, axes and pointer and sends presses and releases on as GUI
 * events. Pad sticks are the exception: axis asks DeviceEvents for them at the moment of the call.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/render/Letterbox.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"

namespace engine {

// DeviceEvents keeps references to m_queue and m_pointer, so those two must stay declared before
// m_devices: they are then built first and destroyed last.
Input::Input(Runtime& runtime, SDL_Window* window)
    : m_runtime(runtime),
      m_window(window),
      m_devices(std::make_unique<DeviceEvents>(runtime, window, m_queue, m_pointer)) {}

Input::~Input() {
    if (m_textInput && !m_runtime.headless()) {
        SDL_StopTextInput();
    }
}

// ---- reading ------------------------------------------------------------------------------

float Input::axis(std::string_view name) const {
    // A value given through setAxis takes precedence over the pads, even when it is 0, and it may
    // also introduce a name the pads do not feed.
    if (auto found = m_axes.find(name); found != m_axes.end()) {
        return found->second;
    }
    const bool horizontal = name == kHorizontalAxis;
    if (!horizontal && name != kVerticalAxis) {
        // The insert succeeds only the first time a name is seen, which keeps a query made every
        // frame from filling the log.
        if (m_unknownAxesLogged.insert(std::string(name)).second) {
            Log::error("no input axis named \"" + std::string(name) + "\"");
        }
        return 0;
    }
    return m_devices->strongestAxis(horizontal);
}

void Input::setTextInputActive(bool active) {
    // Repeated calls with the same state stop here, so SDL's start and stop calls alternate.
    if (active == m_textInput) {
        return;
    }
    m_textInput = active;
    if (!m_runtime.headless()) {
        if (active) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    // Unfinished composition is dropped at once, so composition() reads empty without waiting for
    // another frame.
    if (!active) {
        m_composition.clear();
    }
}

void Input::setTextInputArea(Vec2 topLeft, Vec2 size) {
    SDL_Window* window = m_window;
    if (window == nullptr) {
        return;
    }
    // SDL wants window coordinates: undo the letterbox.
    const Screen& screen = m_runtime.screen();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const Letterbox box =
        Letterbox::fit(screen.renderWidth(), screen.renderHeight(), width, height);
    // One scale serves both directions because the fit keeps the picture's proportions. If 1920
    // render pixels fill a box 960 wide starting at x 160, the scale is 0.5 and a left edge of 200
    // lands at 260. A zero render width falls back to 1 to avoid dividing by it.
    const float scale = screen.renderWidth() > 0 ? box.width / screen.renderWidth() : 1;
    SDL_Rect area{static_cast<int>(box.x + topLeft.x * scale),
                  static_cast<int>(box.y + topLeft.y * scale), static_cast<int>(size.x * scale),
                  static_cast<int>(size.y * scale)};
    SDL_SetTextInputRect(&area);
}

// ---- injection ----------------------------------------------------------------------------

void Input::pressKey(int keyCode) {
    // If both events fell in one frame, the release would empty m_held before anyone read it, and
    // key() would miss the tap.
    m_queue.push({.kind = InputEvent::Kind::KeyDown, .code = keyCode});
    // A tap: the key comes up on the frame after the one it went down on.
    m_queue.push({.kind = InputEvent::Kind::KeyUp, .code = keyCode}, 1);
}

void Input::holdKey(int keyCode) {
    m_queue.push({.kind = InputEvent::Kind::KeyDown, .code = keyCode});
}

void Input::releaseKey(int keyCode) {
    m_queue.push({.kind = InputEvent::Kind::KeyUp, .code = keyCode});
}

void Input::pointerDown(Vec2 position, int button) {
    m_queue.push({.kind = InputEvent::Kind::PointerDown, .code = button, .position = position});
}

void Input::pointerUp(Vec2 position, int button) {
    m_queue.push({.kind = InputEvent::Kind::PointerUp, .code = button, .position = position});
}

void Input::pointerMove(Vec2 position) {
    m_queue.push({.kind = InputEvent::Kind::PointerMove, .position = position});
}

void Input::typeText(std::string_view text) {
    m_queue.push({.kind = InputEvent::Kind::Text, .text = std::string(text)});
}

void Input::setComposition(std::string_view text) {
    m_queue.push({.kind = InputEvent::Kind::Composition, .text = std::string(text)});
}

// The change goes through the queue like any other input, so axis() returns the old value until
// the next beginFrame.
void Input::setAxis(std::string_view name, float value) {
    m_queue.push({.kind = InputEvent::Kind::Axis,
                  .text = std::string(name),
                  .value = std::clamp(value, -1.0f, 1.0f)});
}

Status Input::click(std::string_view path) {
    Scene& scene = m_runtime.scene();
    SceneObject* object = scene.find(path);
    if (object == nullptr) {
        // The second search is tried only when the path itself leads to nothing.
        object = scene.findActiveAnywhere(path);
    }
    if (object == nullptr) {
        return Error{"cannot click " + std::string(path) + ": no such object"};
    }
    if (!object->activeInHierarchy()) {
        return Error{"cannot click " + std::string(path) + ": it is not active"};
    }
    // The rectangle's centre is in the object's own space, so it goes through the world before it
    // can become a render pixel.
    const Vec2 world =
        RectLayout::objectToWorld(*object).apply(RectLayout::objectRect(*object).center());
    const Screen& screen = m_runtime.screen();
    const Vec2 pixel =
        RectLayout::worldToPixels(screen.renderWidth(), screen.renderHeight()).apply(world);
    // Success means the tap is queued, not yet handled. The pixel is fixed now, so an object that
    // moves before the next frame is not followed.
    pointerDown(pixel);
    pointerUp(pixel);
    return {};
}

// ---- SDL events ---------------------------------------------------------------------------

void Input::onSdlEvent(const SDL_Event& event) {
    m_devices->handle(event);
}

// ---- the frame ----------------------------------------------------------------------------

void Input::beginFrame(Runtime& /*runtime*/) {
    // Only the one-frame state is cleared; held keys, axis values and the composition carry over.
    m_down.clear();
    m_up.clear();
    m_typed.clear();
    // Handlers may queue more input while this runs; that waits for the next frame.
    for (const InputEvent& event : m_queue.takeDue()) {
        apply(event);
    }
}

void Input::apply(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::KeyDown:
            // A second KeyDown for a key already held, say from a script and a keyboard together,
            // does not count as a new press.
            if (m_held.insert(event.code).second) {
                m_down.insert(event.code);
            }
            return;
        case InputEvent::Kind::KeyUp:
            // A release without a matching press is ignored, so keyUp() never reports a key that
            // was not held.
            if (m_held.erase(event.code) > 0) {
                m_up.insert(event.code);
            }
            return;
        case InputEvent::Kind::PointerMove:
            m_pointer.moveTo(event.position);
            return;
        case InputEvent::Kind::PointerDown:
            // Position and held state are updated before the dispatch, so GUI handlers that read
            // them see this press.
            m_pointer.moveTo(event.position);
            m_pointer.setHeld(true);
            m_runtime.dispatchGuiEvent({GuiEvent::Type::PointerDown, event.position, event.code});
            return;
        case InputEvent::Kind::PointerUp:
            m_pointer.moveTo(event.position);
            m_pointer.setHeld(false);
            m_runtime.dispatchGuiEvent({GuiEvent::Type::PointerUp, event.position, event.code});
            return;
        case InputEvent::Kind::Text:
            // Several text events may fall in one frame, so they are joined. Typed text also ends
            // the composition it came from.
            m_typed += event.text;
            m_composition.clear();
            return;
        case InputEvent::Kind::Composition:
            m_composition = event.text;
            return;
        case InputEvent::Kind::Axis:
            m_axes[event.text] = event.value;
            return;
    }
}

}  // namespace engine
