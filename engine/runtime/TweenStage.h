#pragma once

#include <memory>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/runtime/FrameStage.h"
#include "engine/runtime/Tween.h"

namespace engine {

class Graphic;
class SceneObject;

/// Runs the tweens: each frame, after components and frame tasks, every tween advances by
/// the frame's game time. Tweens started during a frame first move in that frame's pass.
class TweenStage : public FrameStage {
public:
    /// The stage of the running App, or nullptr.
    static TweenStage* current();

    /// Tweens an object's local scale to `target`.
    TweenHandle scaleTo(SceneObject& object, Vec3 target, float duration);
    /// Tweens a graphic's colour (alpha included) to `target`.
    TweenHandle colorTo(Graphic& graphic, Color target, float duration);
    /// Tweens only a graphic's alpha.
    TweenHandle fadeTo(Graphic& graphic, float alpha, float duration);
    /// Any value: `apply` gets the eased progress 0 to 1 while `target` lives.
    TweenHandle custom(const Object& target, float duration, Tween::Apply apply);

    /// Stops every tween of an object; with `complete` they jump to their end first.
    void kill(const Object& target, bool complete = false);
    /// Tweens still running.
    size_t activeCount() const;

    void lateUpdate(App& app) override;

private:
    TweenHandle add(std::shared_ptr<Tween> tween);

    std::vector<std::shared_ptr<Tween>> m_tweens;
};

}  // namespace engine
