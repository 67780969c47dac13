/*
 * Logs a line whenever the button on the same object is clicked: start connects OnMyClick and
 * keeps the connection in m_click, and on an object without a button it connects nothing.
 */
#include "ui/Exit.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"

void Exit::OnMyClick() {
    engine::Log::info("你点击了按钮");
}

void Exit::start() {
    if (auto* button = sceneObject().getComponent<engine::Button>()) {
        m_click = button->onClick().connect([this] { OnMyClick(); });
    }
}

void Exit::registerType(engine::ComponentRegistry& registry) {
    registry.add(
        "Exit",
        [](const nlohmann::json&,
           engine::TemplateContext&) -> engine::Result<std::unique_ptr<engine::Component>> {
            return std::unique_ptr<engine::Component>(std::make_unique<Exit>());
        });
}
