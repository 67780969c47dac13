/*
 * Animates a throwaway clone of the score text, tracked in m_shown so that at most one exists.
 * Each path that replaces or finishes it goes through snap(), which stops the tween before
 * destroying the object.
 */
#include "game/ScoreFloat.h"

#include <string>

#include "engine/runtime/TweenStage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Host.h"
#include "engine/ui/Text.h"

engine::TweenStage* ScoreFloat::tweens() const {
    return engine::stageOf<engine::TweenStage>(m_owner.host());
}

void ScoreFloat::attach(const engine::Weak<engine::Text>& score) {
    snap();
    m_score = score;
}

void ScoreFloat::show(int points) {
    // Comes before the checks, so a call with 0 points still removes the one on screen.
    snap();
    engine::Text* score = m_score.get();
    engine::TweenStage* stage = tweens();
    if (points <= 0 || score == nullptr || stage == nullptr ||
        score->sceneObject().parent() == nullptr) {
        return;
    }
    // Added under the same parent, so the score's local position also fits the copy.
    engine::SceneObject& copy =
        score->sceneObject().parent()->addChild(score->sceneObject().clone());
    copy.setName("Txt_ScoreGain");
    auto* text = copy.getComponent<engine::Text>();
    if (text == nullptr) {
        copy.destroy();
        return;
    }
    text->setText("+" + std::to_string(points));
    const engine::Vec3 from = score->sceneObject().transform().localPosition();
    m_shown = engine::Weak<engine::SceneObject>(&copy);
    engine::Text* painted = text;
    engine::SceneObject* object = &copy;
    stage
        ->custom(copy, kSeconds,
                 [painted, object, from](float t) {
                     // Measured from the fixed start, not added up per frame: at t = 0.5 the copy
                     // is 35 higher and its alpha is 0.5.
                     object->transform().setLocalPosition(from + engine::Vec3{0, kRise * t, 0});
                     engine::Color color = painted->color();
                     color.a = 1 - t;
                     painted->setColor(color);
                 })
        .setEase(engine::Ease::OutQuad)
        .onComplete([this] { snap(); });
}

void ScoreFloat::snap() {
    if (engine::SceneObject* shown = m_shown.get()) {
        if (engine::TweenStage* stage = tweens()) {
            // The tween holds plain pointers to the copy, so it must stop first.
            stage->kill(*shown);
        }
        shown->setActive(false);
        shown->destroy();
    }
    m_shown = {};
}
