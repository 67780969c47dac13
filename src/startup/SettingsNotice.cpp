#include "startup/SettingsNotice.h"

#include "core/ScreenCover.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace {

/// Over every page, under the start-up notice (which says more when the game cannot start).
constexpr int kSortingOrder = 890;

// The start-up notice's panel and line colours and its line size.
constexpr unsigned kPanelColour = 0x16233A;
constexpr unsigned kLineColour = 0xE8EEF5;
constexpr int kFontSize = 30;
constexpr engine::Vec2 kPanelSize{1120, 72};
/// Near the bottom edge of the 720 high design space, clear of the title's buttons.
constexpr engine::Vec2 kPanelPosition{0, -300};

}  // namespace

engine::SceneObject& SettingsNotice::show(engine::Scene& scene) {
    hide(scene);
    engine::SceneObject& root = ScreenCover::cover(scene, kObjectName, kSortingOrder, 0);
    // Only the panel shows: the page under the banner stays in sight.
    root.getComponent<engine::Image>()->setColor({0, 0, 0, 0});
    engine::SceneObject& panel =
        ScreenCover::centredChild(root, "Panel", kPanelSize, kPanelPosition);
    auto& backdrop = panel.addComponent<engine::Image>();
    backdrop.setColor(ScreenCover::colour(kPanelColour));
    backdrop.setRaycastTarget(false);
    ScreenCover::centredText(panel, "Txt_Line", kLine, kFontSize, kLineColour,
                             {kPanelSize.x - 40, kPanelSize.y}, {0, 0});
    return root;
}

void SettingsNotice::hide(engine::Scene& scene) {
    ScreenCover::remove(scene, kObjectName);
}

bool SettingsNotice::isShown(engine::Scene& scene) {
    const engine::SceneObject* shown = scene.find(kObjectName);
    return shown != nullptr && shown->activeInHierarchy();
}
