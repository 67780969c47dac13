/*
 * Animates the points of a move as a text that rises and fades. attach takes the text and its
 * colour, show starts a tween that drives raise and the alpha, and snap ends it and restores the
 * resting look. snap runs before a change of text, before a new float and on completion, so one
 * float runs at a time.
 */
#include "game/ScoreFloat.h"

#include <string>

#include "engine/runtime/TweenStage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Host.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"

engine::TweenStage* ScoreFloat::tweens() const {
    return engine::stageOf<engine::TweenStage>(m_owner.host());
}

void ScoreFloat::attach(engine::Text* gain) {
    snap();
    m_gain = engine::Weak<engine::Text>(gain);
    m_rest = {};
    if (gain == nullptr) {
        return;
    }
    m_color = gain->color();
    gain->sceneObject().setActive(false);
}

void ScoreFloat::show(int points) {
    snap();
    engine::Text* gain = m_gain.get();
    engine::TweenStage* stage = tweens();
    if (points <= 0 || gain == nullptr || stage == nullptr) {
        return;
    }
    gain->setText("+" + std::to_string(points));
    engine::SceneObject& object = gain->sceneObject();
    object.setActive(true);
    const engine::Color color = m_color;
    stage
        ->custom(object, kSeconds,
                 [this, gain, color](float t) {
                     // At t = 0.5 the text stands 14 pixels up with half its alpha.
                     raise(kRise * t);
                     engine::Color faded = color;
                     faded.a = color.a * (1 - t);
                     gain->setColor(faded);
                 })
        .setEase(engine::Ease::OutQuad)
        .onComplete([this] { snap(); });
}

// Through the layout, so that the text keeps its place beside the score on any screen.
void ScoreFloat::raise(float rise) {
    engine::Text* gain = m_gain.get();
    auto* layout =
        gain != nullptr ? gain->sceneObject().getComponent<engine::RectLayout>() : nullptr;
    if (layout == nullptr) {
        return;
    }
    // Slot 0 is wide, slot 1 upright. The snap at the start of show calls raise(0), which records
    // the place before the tween moves the text.
    std::optional<engine::Vec2>& rest = m_rest[layout->uprightInForce() ? 1 : 0];
    if (!rest) {
        rest = layout->anchoredPosition();
    }
    layout->setAnchoredPosition(*rest + engine::Vec2{0, rise});
}

void ScoreFloat::snap() {
    engine::Text* gain = m_gain.get();
    if (gain == nullptr) {
        return;
    }
    engine::SceneObject& object = gain->sceneObject();
    if (engine::TweenStage* stage = tweens()) {
        // Killed first, or the tween would go on moving and fading the text after the reset.
        stage->kill(object);
    }
    object.setActive(false);
    raise(0);
    gain->setColor(m_color);
}
