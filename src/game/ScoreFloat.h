#pragma once

#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

namespace engine {
class Component;
class Text;
class TweenStage;
}  // namespace engine

/// Shows the points a move gained as "+N" rising from the score and fading, so that a player
/// sees why the score jumped (task bonuses included). It draws a copy of the score's text and
/// never changes the score itself; a new one finishes the last at once.
class ScoreFloat {
public:
    /// Seconds a "+N" takes to rise and fade.
    static constexpr float kSeconds = 0.6f;
    /// How far it rises, in design pixels.
    static constexpr float kRise = 70;

    explicit ScoreFloat(const engine::Component& owner) : m_owner(owner) {}

    /// The score's text the points rise from.
    void attach(const engine::Weak<engine::Text>& score);
    /// Shows "+points" (nothing for 0 or less).
    void show(int points);
    /// Removes the one being shown.
    void snap();

private:
    engine::TweenStage* tweens() const;

    const engine::Component& m_owner;
    engine::Weak<engine::Text> m_score;
    engine::Weak<engine::SceneObject> m_shown;
};
