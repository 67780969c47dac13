#pragma once

#include <functional>

/// Hands the board back after a click on a page that covered it. A pointer's click reaches
/// the button before the board sees the same release; were the board unlocked at once, it
/// would take that release, paired with the last swipe's press, as a move. So the hand-over
/// waits one fixed step, until the release has gone by.
class BoardHandover {
public:
    /// Runs `handOver` (which unlocks the board, one way or another) once the release of the
    /// click being handled has gone by.
    static void afterClick(std::function<void()> handOver);
    /// Sets the board's input lock to `locked` once the click's release has gone by, if the
    /// game page is then the page on top (a page opened meanwhile keeps it locked).
    static void restoreLock(bool locked);
};
