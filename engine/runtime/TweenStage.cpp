/*
 * Owns the running tweens in a list and moves them once a frame, while callers hold weak handles.
 * Killing a tween only marks it; lateUpdate() is the one place that removes entries, after its
 * pass. This lets callbacks add or kill tweens in the middle of a pass.
 */
#include "engine/runtime/TweenStage.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
}  // namespace

TweenHandle TweenStage::add(std::shared_ptr<Tween> tween) {
    m_tweens.push_back(tween);
    return TweenHandle(tween);
}

TweenHandle TweenStage::scaleTo(SceneObject& object, Vec3 target, float duration) {
    // The start scale is read once, here, so scale changes made elsewhere are overwritten by the
    // next pass. The captured pointer is used only after Tween has checked that the object lives.
    const Vec3 from = object.transform().localScale();
    SceneObject* node = &object;
    return add(std::make_shared<Tween>(object, duration, [node, from, target](float t) {
        node->transform().setLocalScale(lerp(from, target, t));
    }));
}

TweenHandle TweenStage::custom(const Object& target, float duration, Tween::Apply apply) {
    return add(std::make_shared<Tween>(target, duration, std::move(apply)));
}

void TweenStage::kill(const Object& target, bool complete) {
    // Copies: completion callbacks may start or kill tweens.
    const std::vector<std::shared_ptr<Tween>> tweens = m_tweens;
    for (const auto& tween : tweens) {
        if (tween->targets(target)) {
            tween->kill(complete);
        }
    }
}

size_t TweenStage::activeCount() const {
    return static_cast<size_t>(
        std::count_if(m_tweens.begin(), m_tweens.end(),
                      [](const auto& tween) { return !tween->finished() && !tween->killed(); }));
}

void TweenStage::lateUpdate(Runtime& runtime) {
    const float seconds = static_cast<float>(runtime.clock().deltaTime);
    // The count is fixed first, so tweens started by a callback wait for the next frame's pass.
    const size_t count = m_tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // Hold a reference: a callback may start tweens and grow the list.
        const std::shared_ptr<Tween> tween = m_tweens[i];
        tween->advance(seconds);
    }
    // Erasing inside the loop would shift the indices and skip tweens.
    std::erase_if(m_tweens, [](const auto& tween) { return tween->finished() || tween->killed(); });
}

}  // namespace engine
