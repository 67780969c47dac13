/*
 * Assembles simple full-screen covers from canvas, layout, image and text components. cover()
 * makes the root, and centredText() builds on centredChild() to place lines under it. Nothing is
 * remembered here, so the caller keeps the returned reference or passes the same name to remove().
 */
#include "core/ScreenCover.h"

#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// Bits above the low 24 are ignored. 0xFF6B6B gives red 255/255 = 1 and green and blue 107/255,
// about 0.42.
engine::Color ScreenCover::colour(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            1};
}

engine::SceneObject& ScreenCover::cover(engine::Scene& scene, const std::string& name,
                                        int sortingOrder, unsigned rgb) {
    engine::SceneObject& root = scene.createObject(name);
    // A scene change does not take the cover away, so whoever shows it must also call remove().
    root.keepAcrossScenes();
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.setSortingOrder(sortingOrder);
    // The cover's text stays whole on a screen of any shape, upright phones included.
    canvas.setScreenMatch(engine::Canvas::ScreenMatch::Expand);
    auto& layout = root.addComponent<engine::RectLayout>();
    // Anchors on opposite corners stretch the root with the screen, so no size is set.
    layout.setAnchorMin({0, 0});
    layout.setAnchorMax({1, 1});
    auto& backdrop = root.addComponent<engine::Image>();
    backdrop.setColor(colour(rgb));
    backdrop.setRaycastTarget(false);
    return root;
}

engine::SceneObject& ScreenCover::centredChild(engine::SceneObject& parent, const std::string& name,
                                               engine::Vec2 size, engine::Vec2 position) {
    engine::SceneObject& object = parent.createChild(name);
    auto& layout = object.addComponent<engine::RectLayout>();
    // With anchors and pivot all in the middle, position is the offset between the two centres,
    // and {0, 0} centres the child exactly.
    layout.setAnchorMin({0.5f, 0.5f});
    layout.setAnchorMax({0.5f, 0.5f});
    layout.setPivot({0.5f, 0.5f});
    layout.setSizeDelta(size);
    layout.setAnchoredPosition(position);
    return object;
}

engine::SceneObject& ScreenCover::centredText(engine::SceneObject& parent, const std::string& name,
                                              const std::string& line, int fontSize, unsigned rgb,
                                              engine::Vec2 size, engine::Vec2 position) {
    engine::SceneObject& object = centredChild(parent, name, size, position);
    auto& text = object.addComponent<engine::Text>();
    text.setText(line);
    text.setFontSize(fontSize);
    text.setColor(colour(rgb));
    text.setAlignment(engine::TextAlign::MiddleCenter);
    text.setRaycastTarget(false);
    return object;
}

void ScreenCover::remove(engine::Scene& scene, const std::string& name) {
    if (engine::SceneObject* shown = scene.find(name)) {
        shown->destroy();
    }
}
