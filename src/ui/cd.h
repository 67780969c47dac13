#pragma once

#include <string>

#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Weak.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

/// A two-hour countdown with a draining bar and a clock. When it runs out it closes the
/// settings page, clears the game-over flag and tells its listeners, which let the board go. Any
/// countdown takes a reset request
/// (`resettime`), which sets the time back without starting a finished one again.
class cd : public engine::Cloneable<cd> {
public:
    cd() = default;
    /// A copy counts down on its own: it has the settings but none of the listeners.
    cd(const cd& other)
        : Cloneable(other),
          timeCount(other.timeCount),
          timeCD(other.timeCD),
          image(other.image),
          text(other.text),
          isCooling(other.isCooling),
          imagePath(other.imagePath),
          textPath(other.textPath) {}

    /// The length of a countdown in seconds.
    static constexpr float kLength = 7200;

    /// Seconds left.
    float timeCount = 0;
    /// Length of the countdown in seconds.
    float timeCD = 0;
    /// The bar, drained through its fill amount.
    engine::Weak<engine::Image> image;
    /// The clock.
    engine::Weak<engine::Text> text;
    /// The request below, as the current game state holds it.
    struct State {
        bool resettime = false;
    };
    /// A request, shared by every countdown, to set the time back to the full length.
    static bool& resettime();
    /// The countdown is running.
    bool isCooling = false;

    /// Paths below the countdown's object of the bar and the clock, found at start when the
    /// references are not set.
    std::string imagePath = "Img_bar";
    std::string textPath = "Txt_time";

    /// Emitted when the countdown runs out, after it has closed the settings page: whoever
    /// placed the countdown hands the board back.
    engine::Signal<>& onRunOut() { return m_runOut; }

    /// The clock text of a time: "02:00:00", "59:59", "00:58". Rounds to whole seconds with
    /// halves going to the even neighbour; whole days are dropped.
    static std::string FormatTime(float seconds);

    void remapReferences(const engine::CloneMap& map) override;

    /// Lets templates name "cd", with optional "image" and "text" paths.
    static void registerType(engine::ComponentRegistry& registry);

protected:
    void start() override;
    void update() override;

private:
    void show(bool visible);
    void runOut();

    engine::Signal<> m_runOut;
};
