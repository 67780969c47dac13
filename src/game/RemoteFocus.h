#pragma once

namespace engine {
class Button;
class EventDispatcher;
}  // namespace engine

/// The remote's focus on a page that offers its buttons to a remote (the result and exit
/// pages): a player on a sofa must always see a focus frame that OK acts on.
class RemoteFocus {
public:
    /// Gives `button` the focus. The focus is cleared first so that the button gets a fresh
    /// select even when it held the focus the last time its page was open.
    static void give(engine::Button* button);
    /// Gives `button` the focus when nothing holds it: a pointer press on no control (the
    /// page's dimmed backdrop, say) clears the focus, and OK would then press nothing.
    static void keep(engine::Button* button);

private:
    static engine::EventDispatcher* dispatcher();
};
