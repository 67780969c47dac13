#pragma once

#include "engine/base/Vectors.h"

/// Directions of a recognised swipe.
enum class slideVector { nullVector = 0, up = 1, down = 2, left = 3, right = 4 };

/// Tells the game page's swipes from the pointer's presses and releases: a release is
/// compared with the last press, or with the last release when no press came in between.
class SwipeReader {
public:
    /// Pointer position at the last press (and after each release, the release position).
    engine::Vec2 touchFirst;
    /// Pointer position at the last release.
    engine::Vec2 touchSecond;
    /// Swipe threshold in pointer units (pixels).
    float SlidingDistance = 100;

    void press(engine::Vec2 position) { touchFirst = position; }
    /// The swipe that ends at `position`, or nullVector for a drag that is none.
    slideVector release(engine::Vec2 position);
};
