#pragma once

namespace engine {

/// The engine's key numbers. Printable keys use their ASCII code; the rest follow the
/// numbering the game's input readers are written against (arrows 273 to 276, pad buttons
/// from 330). Code 10 has no key name; remotes' centre key arrives as it.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    RemoteSelect = 10,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha9 = 57,
    A = 97,
    Z = 122,
    Delete = 127,
    KeypadEnter = 271,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282,
    F12 = 293,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    /// Button 0 of any pad; button n of any pad is JoystickButton0 + n.
    JoystickButton0 = 330,
    JoystickButton1 = 331,
    /// Button 0 of the first pad; pad p (from 0) button n is Joystick1Button0 + 20 p + n.
    Joystick1Button0 = 350,
    Joystick1Button1 = 351,
};

/// How many buttons each pad has in the numbering.
constexpr int kButtonsPerPad = 20;
/// How many pads have numbers of their own.
constexpr int kNumberedPads = 8;

}  // namespace engine
