#pragma once

#include <memory>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/runtime/FrameStage.h"
#include "engine/runtime/Tween.h"

namespace engine {

class SceneObject;

/// Runs the tweens: each frame, after components and frame tasks, every tween advances by
/// the frame's game time. Tweens started during a frame first move in that frame's pass.
class TweenStage : public FrameStage {
public:
    /// Tweens an object's local scale to `target`.
    TweenHandle scaleTo(SceneObject& object, Vec3 target, float duration);
    /// Tweens a graphic's colour (alpha included) to `target`. Anything with color() and
    /// setColor(Color) is a graphic here: the stage knows no UI type.
    template <class Painted>
    TweenHandle colorTo(Painted& graphic, Color target, float duration) {
        const Color from = graphic.color();
        Painted* painted = &graphic;
        return custom(graphic, duration, [painted, from, target](float t) {
            painted->setColor(lerpColor(from, target, t));
        });
    }
    /// Tweens only a graphic's alpha.
    template <class Painted>
    TweenHandle fadeTo(Painted& graphic, float alpha, float duration) {
        const float from = graphic.color().a;
        Painted* painted = &graphic;
        return custom(graphic, duration, [painted, from, alpha](float t) {
            Color color = painted->color();
            color.a = from + (alpha - from) * t;
            painted->setColor(color);
        });
    }
    /// Any value: `apply` gets the eased progress 0 to 1 while `target` lives.
    TweenHandle custom(const Object& target, float duration, Tween::Apply apply);

    /// Stops every tween of an object; with `complete` they jump to their end first.
    void kill(const Object& target, bool complete = false);
    /// Tweens still running.
    size_t activeCount() const;

    void lateUpdate(Runtime& runtime) override;

private:
    static Color lerpColor(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
    TweenHandle add(std::shared_ptr<Tween> tween);

    std::vector<std::shared_ptr<Tween>> m_tweens;
};

}  // namespace engine
