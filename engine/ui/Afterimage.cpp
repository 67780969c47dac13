/*
 * Leaves a fading picture of a UI branch: leave() records its draw commands once on a new child of
 * parent, describe() replays them with scaled alpha, and update() advances the fade, then destroys
 * that child.
 */
#include "engine/ui/Afterimage.h"

#include <algorithm>

#include "engine/runtime/Screen.h"
#include "engine/scene/Host.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiTransition.h"

namespace engine {

Afterimage* Afterimage::leave(const SceneObject& gone, SceneObject& parent, int sortingOrder,
                              float seconds) {
    Host* host = gone.host();
    Scene* scene = gone.scene();
    // update() divides by the duration, so it must be above zero.
    if (host == nullptr || scene == nullptr || seconds <= 0 || !gone.activeInHierarchy()) {
        return nullptr;
    }
    DrawList picture;
    UiCollector::collectBranch(*scene, gone, host->screen().renderWidth(),
                               host->screen().renderHeight(), picture);
    // Checked before the holder is created, so an empty picture adds nothing to parent.
    if (picture.empty()) {
        return nullptr;
    }
    SceneObject& holder = parent.createChild(gone.name() + "(Afterimage)");
    holder.addComponent<Canvas>().setSortingOrder(sortingOrder);
    auto& image = holder.addComponent<Afterimage>();
    image.setRaycastTarget(false);
    image.m_picture = std::move(picture);
    image.m_seconds = seconds;
    return &image;
}

void Afterimage::describe(const DrawContext& /*context*/, DrawList& out) const {
    // The picture was taken in render pixels; only its alpha changes.
    for (const DrawCommand& command : m_picture) {
        // Scaling the copy keeps m_picture at its recorded alpha; otherwise the fade would
        // compound.
        DrawCommand& faded = out.emplace_back(command);
        faded.color.a *= m_alpha;
    }
}

void Afterimage::update() {
    // The clamp keeps progress within 1: 0.48 plus 0.05 of 0.5 seconds gives 0.5.
    m_elapsed = std::min(m_seconds, m_elapsed + static_cast<float>(clockOf(host()).realDeltaTime));
    changeShown(m_alpha, 1 - UiTransition::eased(m_elapsed / m_seconds));
    if (m_elapsed >= m_seconds) {
        sceneObject().destroy();
    }
}

}  // namespace engine
