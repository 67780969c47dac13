#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

class SceneObject;

/// A short fade of an object's CanvasGroup on the real clock, easing out: most of the change
/// shows in the first frames, so the eye reads the new state at once and the rest settles.
/// The objects below keep their own state throughout; only the picture moves.
class UiTransition : public Cloneable<UiTransition> {
public:
    /// Fades `object` in from nothing over `seconds`, restarting a fade under way.
    static UiTransition& fadeIn(SceneObject& object, float seconds);

    /// How far the fade has come, 0 to 1 (eased).
    static float eased(float progress);
    /// Whether the fade has reached its end.
    bool finished() const { return m_elapsed >= m_seconds; }

protected:
    void update() override;

private:
    void apply();

    Weak<CanvasGroup> m_group;
    float m_from = 0;
    float m_to = 1;
    float m_seconds = 0;
    float m_elapsed = 0;
};

}  // namespace engine
