#pragma once

#include <array>
#include <optional>

#include "engine/base/Vectors.h"
#include "engine/scene/Weak.h"

namespace engine {
class Component;
class Text;
class TweenStage;
}  // namespace engine

/// Shows the points a move gained as "+N" rising beside the score and fading, so that a player
/// sees why the score jumped (task bonuses included). It draws on a text of its own that the
/// template places clear of the score's digits and label, smaller and in a colour of its own,
/// so that "+4" never reads as part of the score; it never changes the score itself. A new one
/// finishes the last at once.
class ScoreFloat {
public:
    /// Seconds a "+N" takes to rise and fade.
    static constexpr float kSeconds = 0.6f;
    /// How far it rises, in design pixels.
    static constexpr float kRise = 28;

    explicit ScoreFloat(const engine::Component& owner) : m_owner(owner) {}

    /// The text the points show on, hidden until a move scores; none shows no points.
    void attach(engine::Text* gain);
    /// Shows "+points" (nothing for 0 or less).
    void show(int points);
    /// Hides the one being shown, back at its place.
    void snap();

private:
    engine::TweenStage* tweens() const;
    /// Places the text `rise` design pixels above its resting place.
    void raise(float rise);

    const engine::Component& m_owner;
    engine::Weak<engine::Text> m_gain;
    /// Where the text rests, wide and upright: each is read from the layout before the float
    /// first moves the text in that orientation, since the layout writes to the one in force.
    std::array<std::optional<engine::Vec2>, 2> m_rest{};
    /// How the text looks at rest, as the template has it.
    engine::Color m_color{};
};
