#include "startup/StartupBackdrop.h"

#include "core/ScreenCover.h"
#include "engine/scene/Scene.h"

namespace {

/// Below every page, so that a page drawn over it on the frame it opens hides it wholly.
constexpr int kSortingOrder = -100;

// The game page's backdrop and its title's colour, size and place, so that the title appears
// where the name already stands.
constexpr unsigned kBackdropColour = 0x0F1A2B;
constexpr unsigned kNameColour = 0xFFD166;
constexpr int kNameFontSize = 120;
constexpr engine::Vec2 kNameSize{900, 140};
constexpr engine::Vec2 kNamePosition{0, 120};

}  // namespace

engine::SceneObject& StartupBackdrop::show(engine::Scene& scene) {
    hide(scene);
    engine::SceneObject& root =
        ScreenCover::cover(scene, kObjectName, kSortingOrder, kBackdropColour);
    ScreenCover::centredText(root, "Txt_Name", kGameName, kNameFontSize, kNameColour, kNameSize,
                             kNamePosition);
    return root;
}

void StartupBackdrop::hide(engine::Scene& scene) {
    ScreenCover::remove(scene, kObjectName);
}

bool StartupBackdrop::isShown(engine::Scene& scene) {
    const engine::SceneObject* shown = scene.find(kObjectName);
    return shown != nullptr && shown->activeInHierarchy();
}
