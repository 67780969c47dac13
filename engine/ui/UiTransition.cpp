/*
 * Moves a CanvasGroup's alpha along with elapsed real time: fadeIn prepares the run and shows its
 * first step, then each update adds the frame's time, reapplies the alpha and disables the
 * component at the end.
 */
#include "engine/ui/UiTransition.h"

#include <algorithm>

#include "engine/scene/Host.h"
#include "engine/scene/SceneObject.h"

namespace engine {

UiTransition& UiTransition::fadeIn(SceneObject& object, float seconds) {
    auto* group = object.getComponent<CanvasGroup>();
    if (group == nullptr) {
        group = &object.addComponent<CanvasGroup>();
    }
    auto* transition = object.getComponent<UiTransition>();
    if (transition == nullptr) {
        transition = &object.addComponent<UiTransition>();
    }
    transition->m_group = group;
    transition->m_from = 0;
    transition->m_to = 1;
    transition->m_seconds = std::max(seconds, 0.0f);
    // The frame about to be drawn is the fade's first step, whenever in the frame the fade
    // starts: something of the object shows on it.
    transition->m_elapsed =
        std::min(transition->m_seconds, static_cast<float>(clockOf(object.host()).realDeltaTime));
    // A finished fade has disabled itself in update, so a reused component must be enabled again.
    transition->setEnabled(true);
    transition->apply();
    return *transition;
}

float UiTransition::eased(float progress) {
    const float left = 1 - std::clamp(progress, 0.0f, 1.0f);
    // Cubic: at progress 0.5, left is 0.5 and the result 1 - 0.125 = 0.875.
    return 1 - left * left * left;
}

void UiTransition::apply() {
    CanvasGroup* group = m_group.get();
    // With the group gone, update still counts time, so the transition ends normally.
    if (group == nullptr) {
        return;
    }
    // A zero duration counts as complete, avoiding a division by zero.
    const float progress = m_seconds > 0 ? m_elapsed / m_seconds : 1;
    group->setAlpha(m_from + (m_to - m_from) * eased(progress));
}

void UiTransition::update() {
    m_elapsed = std::min(m_seconds, m_elapsed + static_cast<float>(clockOf(host()).realDeltaTime));
    apply();
    if (finished()) {
        setEnabled(false);
    }
}

}  // namespace engine
