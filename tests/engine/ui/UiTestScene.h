/*
 * Builds a small UI world for tests: a headless app whose scene holds one canvas and one event
 * dispatcher. Tests hang objects under the canvas with place() or box(), run frames through the
 * test member, and then look at the renderer, the input or the dispatcher. The app owns the scene,
 * and the other members only refer to objects in it, so they are valid as long as the UiTestScene
 * itself.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/Image.h"
#include "support/engine/EngineTestApp.h"

namespace ui_test {

/// A headless App at 1280 x 720 with one root canvas ("Canvas") and an event dispatcher
/// ("EventSystem"). One canvas unit is one pixel, and the canvas centre is pixel (640, 360).
class UiTestScene {
public:
    UiTestScene()
        : canvasObject(test.scene().createObject("Canvas")),
          canvas(canvasObject.addComponent<engine::Canvas>()) {
        engine::SceneObject& events = test.scene().createObject("EventSystem");
        dispatcher = &events.addComponent<engine::EventDispatcher>();
    }

    engine::App& app() { return test.app(); }
    engine::Input& input() { return *app().runtime().stage<engine::Input>(); }
    engine::Renderer& renderer() { return *app().runtime().stage<engine::Renderer>(); }

    /// A child with a layout: a fixed size at an anchored position (centre anchors unless given).
    engine::SceneObject& place(engine::SceneObject& parent, const std::string& name,
                               engine::Vec2 size, engine::Vec2 position = {},
                               engine::Vec2 anchorMin = {0.5f, 0.5f},
                               engine::Vec2 anchorMax = {0.5f, 0.5f},
                               engine::Vec2 pivot = {0.5f, 0.5f}) {
        // The size is stored as a size delta, so it is the real size only while the two anchors
        // coincide. With anchors {0, 0} and {1, 1} a size of {0, 0} fills the parent, and {-20,
        // -20} leaves a margin of 10 on each side.
        engine::SceneObject& object = parent.createChild(name);
        auto& layout = object.addComponent<engine::RectLayout>();
        layout.setAnchorMin(anchorMin);
        layout.setAnchorMax(anchorMax);
        layout.setPivot(pivot);
        layout.setSizeDelta(size);
        layout.setAnchoredPosition(position);
        return object;
    }

    /// A plain coloured rectangle.
    engine::Image& box(engine::SceneObject& parent, const std::string& name, engine::Vec2 size,
                       engine::Vec2 position, engine::Color color) {
        auto& image = place(parent, name, size, position).addComponent<engine::Image>();
        image.setColor(color);
        return image;
    }

    /// A sprite of one colour.
    static std::shared_ptr<const engine::Sprite> solidSprite(int width, int height, uint8_t r,
                                                             uint8_t g, uint8_t b,
                                                             uint8_t a = 255) {
        // Four bytes per pixel in the order r, g, b, a: a 64 x 32 sprite takes 2048 pixels, or
        // 8192 bytes. The sprite's rectangle covers the whole texture.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < width * height; ++i) {
            pixels.insert(pixels.end(), {r, g, b, a});
        }
        auto texture = std::make_shared<engine::Texture>("solid", width, height, std::move(pixels));
        return std::make_shared<engine::Sprite>(
            engine::Sprite{"solid", texture, {0, 0, width, height}, nullptr});
    }

    // Must stay declared before the two references: members are initialised in this order, and
    // canvasObject is created in the scene of this app, canvas on canvasObject.
    testing_support::EngineTestApp test;
    engine::SceneObject& canvasObject;
    engine::Canvas& canvas;
    // Set in the constructor body, after the canvas exists, so tests can use it without a null
    // check.
    engine::EventDispatcher* dispatcher = nullptr;
};

}  // namespace ui_test
