#pragma once

/// Edge-detecting readers of a TV remote, keyboard or game pad: each answers whether its key
/// or direction was pressed this frame. A stick counts as a press only at full deflection
/// (exactly -1 or +1) and only once until it leaves that value.
class TVInput {
public:
    /// The stored readings, as the current game state holds them.
    struct State {
        float AxisHorizontal = 0;
        float AxisVertical = 0;
    };
    /// Last stored readings of the axes "HorizontalJoystick" and "VerticalJoystick".
    static float& AxisHorizontal();
    static float& AxisVertical();

    static bool IsUpKeyDown();
    static bool IsDownKeyDown();
    static bool IsLeftKeyDown();
    static bool IsRightKeyDown();
    /// Key code 10 (a remote's centre key), space, or a pad's first button; not Return.
    static bool IsOkKeyDown();
    /// Escape (which is also Android's Back key) or a pad's second button.
    static bool IsBackKeyDown();

private:
    /// One direction: reads `axis`, stores the reading unless it is `unstored` or unchanged,
    /// and reports the key or a new full deflection to `pressed`.
    static bool directionDown(int key, const char* axis, float& stored, float unstored,
                              float pressed);
};
