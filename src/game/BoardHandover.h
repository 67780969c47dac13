#pragma once

#include <functional>

/// Decides the board's input lock from what is on screen, so that no page has to remember
/// it: the board takes swipes exactly when the game page is on top and shows a game in
/// play. Pages that cover the board lock it at once; whoever hands it back asks here, and
/// gets the answer for the moment the hand-over happens, whatever opened or closed since.
///
/// A pointer's click reaches a button before the board sees the same release; were the board
/// unlocked at once, it would take that release, paired with the last swipe's press, as a
/// move. So a hand-over after a click waits one fixed step, until the release has gone by.
class BoardHandover {
public:
    /// Runs `handOver` once the release of the click being handled has gone by.
    static void afterClick(std::function<void()> handOver);
    /// Sets the lock from what is on screen now.
    static void settle();
    /// Sets the lock from what is on screen once the click's release has gone by.
    static void settleAfterClick();
};
