#include "game/SwipeReader.h"

// The tests are not symmetric on purpose: they are the game's rules for what a drag means.
// With y growing downward, a finger moving to the left gives dx > 0 and one moving up dy > 0.
slideVector SwipeReader::release(engine::Vec2 position) {
    touchSecond = position;
    const float dx = touchFirst.x - touchSecond.x;
    const float dy = touchFirst.y - touchSecond.y;
    const float d = SlidingDistance;
    slideVector direction = slideVector::nullVector;
    if (dx > dy + d && dy > -dx - d) {
        direction = slideVector::left;
    } else if (dy > dx + d) {
        if (dy < -dx - d) {
            direction = slideVector::right;
        } else if (dy - d > -dx) {
            direction = slideVector::up;
        }
    } else if (dx > dy + d && dy < -dx - d) {
        direction = slideVector::down;
    }
    touchFirst = touchSecond;
    return direction;
}
