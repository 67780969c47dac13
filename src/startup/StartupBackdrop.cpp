/*
 * Builds the start-up screen in code as one root object holding a canvas, a full-screen colour and
 * a child with the game's name. No pointer to it is kept: show, hide and isShown share just the
 * object name and look the root up in the scene they are given. The root outlives a scene change,
 * so it stays up until hide is called.
 */
#include "startup/StartupBackdrop.h"

#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

/// Below every page, so that a page drawn over it on the frame it opens hides it wholly.
constexpr int kSortingOrder = -100;

// Splits 0xRRGGBB into channels from 0 to 1, fully opaque: 0xFFD166 gives red 1.0, green 209/255
// (about 0.82) and blue 102/255 (0.4).
engine::Color hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            1};
}

// The game page's backdrop and its title's colour, size and place, so that the title appears
// where the name already stands.
constexpr unsigned kBackdropColour = 0x0F1A2B;
constexpr unsigned kNameColour = 0xFFD166;
constexpr int kNameFontSize = 120;
constexpr engine::Vec2 kNameSize{900, 140};
constexpr engine::Vec2 kNamePosition{0, 120};

}  // namespace

engine::SceneObject& StartupBackdrop::show(engine::Scene& scene) {
    // Lookup is by name, so a second root with the same name could stay on screen after hide had
    // removed the first.
    hide(scene);
    engine::SceneObject& root = scene.createObject(kObjectName);
    root.keepAcrossScenes();
    root.addComponent<engine::Canvas>().setSortingOrder(kSortingOrder);
    auto& cover = root.addComponent<engine::RectLayout>();
    cover.setAnchorMin({0, 0});
    cover.setAnchorMax({1, 1});
    auto& backdrop = root.addComponent<engine::Image>();
    backdrop.setColor(hex(kBackdropColour));
    backdrop.setRaycastTarget(false);

    engine::SceneObject& name = root.createChild("Txt_Name");
    auto& layout = name.addComponent<engine::RectLayout>();
    // With anchors and pivot all at the centre, kNamePosition is an offset from the middle of the
    // screen, here 120 units up.
    layout.setAnchorMin({0.5f, 0.5f});
    layout.setAnchorMax({0.5f, 0.5f});
    layout.setPivot({0.5f, 0.5f});
    layout.setSizeDelta(kNameSize);
    layout.setAnchoredPosition(kNamePosition);
    auto& text = name.addComponent<engine::Text>();
    text.setText(kGameName);
    text.setFontSize(kNameFontSize);
    text.setColor(hex(kNameColour));
    text.setAlignment(engine::TextAlign::MiddleCenter);
    text.setRaycastTarget(false);
    return root;
}

void StartupBackdrop::hide(engine::Scene& scene) {
    if (engine::SceneObject* shown = scene.find(kObjectName)) {
        shown->destroy();
    }
}

bool StartupBackdrop::isShown(engine::Scene& scene) {
    const engine::SceneObject* shown = scene.find(kObjectName);
    return shown != nullptr && shown->activeInHierarchy();
}
