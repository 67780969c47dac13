#pragma once

#include "core/StaticResets.h"

/// Edge-detecting readers of a TV remote, keyboard or game pad: each answers whether its key
/// or direction was pressed this frame. A stick counts as a press only at full deflection
/// (exactly -1 or +1) and only once until it leaves that value.
class TVInput {
public:
    /// Last stored readings of the axes "HorizontalJoystick" and "VerticalJoystick".
    static inline float AxisHorizontal = 0;
    static inline float AxisVertical = 0;

    static bool IsUpKeyDown();
    static bool IsDownKeyDown();
    static bool IsLeftKeyDown();
    static bool IsRightKeyDown();
    /// Key code 10 (a remote's centre key), space, or a pad's first button; not Return.
    static bool IsOkKeyDown();
    /// Escape (which is also Android's Back key) or a pad's second button.
    static bool IsBackKeyDown();

    /// Back to the start values, for a fresh run.
    static void resetStatics();
    /// Registers the reset above wherever this header is linked.
    static inline const bool s_resetRegistered = StaticResets::add(&resetStatics);

private:
    /// One direction: reads `axis`, stores the reading unless it is `unstored` or unchanged,
    /// and reports the key or a new full deflection to `pressed`.
    static bool directionDown(int key, const char* axis, float& stored, float unstored,
                              float pressed);
};
