#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/Result.h"
#include "engine/base/Vectors.h"
#include "engine/input/DeviceEvents.h"
#include "engine/input/InputQueue.h"
#include "engine/input/KeyCode.h"
#include "engine/input/PointerState.h"
#include "engine/runtime/FrameStage.h"

namespace engine {

/// The frame's input: keys that went down, are held or came up, the named joystick axes,
/// typed text and the IME composition, and the pointer (mouse or first touch), whose presses
/// and releases become GUI events. Device events (DeviceEvents) and the injection calls below
/// put the same events on one queue (InputQueue), which the frame applies in order at its
/// start, so tests and headless scripts drive the game exactly as a player does.
class Input : public FrameStage {
public:
    /// The axes the pads feed.
    static constexpr std::string_view kHorizontalAxis = "HorizontalJoystick";
    static constexpr std::string_view kVerticalAxis = "VerticalJoystick";

    /// Opens the game pads of windowed runs; `window` is the App's window there, else nullptr.
    explicit Input(Runtime& runtime, SDL_Window* window = nullptr);
    ~Input() override;

    // ---- reading, for the current frame -----------------------------------------------------
    /// The key went down this frame.
    bool keyDown(int code) const { return m_down.contains(code); }
    bool keyDown(KeyCode code) const { return keyDown(static_cast<int>(code)); }
    /// The key is held.
    bool key(int code) const { return m_held.contains(code); }
    bool key(KeyCode code) const { return key(static_cast<int>(code)); }
    /// The key came up this frame.
    bool keyUp(int code) const { return m_up.contains(code); }
    bool keyUp(KeyCode code) const { return keyUp(static_cast<int>(code)); }
    /// A named axis from -1 to +1, exactly ±1 at full deflection; 0 for an unknown name
    /// (logged once).
    float axis(std::string_view name) const;
    /// Text typed this frame (UTF-8).
    const std::string& typedText() const { return m_typed; }
    /// The text an input method is composing, not yet typed.
    const std::string& composition() const { return m_composition; }
    /// The pointer's last position in render pixels.
    Vec2 pointerPosition() const { return m_pointer.position(); }
    /// Whether the pointer is pressed.
    bool pointerHeld() const { return m_pointer.held(); }
    /// Whether events wait on the queue for a coming frame (a script's press, a key's release).
    bool inputQueued() const { return !m_queue.empty(); }

    /// Turns the platform's text input (and its input method) on or off.
    void setTextInputActive(bool active);
    /// Where the edited text sits, in render pixels, so an input method's candidate list
    /// opens beside it rather than over it.
    void setTextInputArea(Vec2 topLeft, Vec2 size);
    /// Whether text input is on.
    bool textInputActive() const { return m_textInput; }

    // ---- injection: the next frame sees these as real events ---------------------------------
    /// The key goes down and comes up again a frame later.
    void pressKey(int code);
    void pressKey(KeyCode code) { pressKey(static_cast<int>(code)); }
    /// The key goes down and stays held until releaseKey.
    void holdKey(int code);
    void holdKey(KeyCode code) { holdKey(static_cast<int>(code)); }
    /// The key comes up.
    void releaseKey(int code);
    void releaseKey(KeyCode code) { releaseKey(static_cast<int>(code)); }
    /// The pointer goes down at a render pixel (moving there first).
    void pointerDown(Vec2 position, int button = 0);
    /// The pointer comes up at a render pixel (moving there first).
    void pointerUp(Vec2 position, int button = 0);
    /// The pointer moves to a render pixel.
    void pointerMove(Vec2 position);
    /// UTF-8 text as a keyboard or input method types it.
    void typeText(std::string_view text);
    /// The input method's composition in progress (empty when it ends).
    void setComposition(std::string_view text);
    /// Sets an axis reading, clamped to -1 to +1; it stays until changed.
    void setAxis(std::string_view name, float value);
    /// Presses and releases the pointer at the centre of the object at a scene path
    /// ("UIRoot/Menu/..."), as a player's tap. An unknown, inactive or unplaced object
    /// is an error and nothing is pressed.
    Status click(std::string_view path);
    /// Called whenever the pointer moves to a new render pixel (the UI's event dispatcher).
    void setPointerMovedListener(std::function<void(Vec2)> listener) {
        m_pointer.setMovedListener(std::move(listener));
    }

    // ---- frame stage --------------------------------------------------------------------------
    /// Each SDL event of a windowed run, handed over by the App that polls them.
    void onSdlEvent(const SDL_Event& event);
    void beginFrame(Runtime& runtime) override;

    /// The engine's key number for an SDL key, or 0 for keys it has no number for.
    static int keyCodeFromSdl(int sdlKey) { return DeviceEvents::keyCodeFromSdl(sdlKey); }

private:
    void apply(const InputEvent& event);

    Runtime& m_runtime;
    SDL_Window* m_window;
    InputQueue m_queue;
    PointerState m_pointer;
    std::unique_ptr<DeviceEvents> m_devices;
    std::unordered_set<int> m_held;
    std::unordered_set<int> m_down;
    std::unordered_set<int> m_up;
    std::map<std::string, float, std::less<>> m_axes;
    mutable std::unordered_set<std::string> m_unknownAxesLogged;
    std::string m_typed;
    std::string m_composition;
    bool m_textInput = false;
};

}  // namespace engine
