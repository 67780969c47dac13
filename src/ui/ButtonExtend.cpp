/*
 * Keeps a button's mark in step with the UI focus by polling the event dispatcher on each update.
 * The mark is a reference set beforehand or, failing that, the object start finds at markPath;
 * with neither, update does nothing.
 */
#include "ui/ButtonExtend.h"

#include "engine/ui/EventDispatcher.h"
#include "engine/ui/FieldReader.h"

// In a cloned button the reference has to lead to the clone's own mark, or the copy would switch
// the original's.
void ButtonExtend::remapReferences(const engine::CloneMap& map) {
    SelectedMark = map.remap(SelectedMark);
}

void ButtonExtend::start() {
    if (!SelectedMark) {
        SelectedMark = sceneObject().find(markPath);
    }
}

void ButtonExtend::update() {
    engine::SceneObject* mark = SelectedMark.get();
    if (mark == nullptr) {
        return;
    }
    // Without a dispatcher nothing counts as focused, so the mark is hidden.
    const engine::EventDispatcher* dispatcher = engine::EventDispatcher::of(host());
    const bool focused = dispatcher != nullptr && dispatcher->selected() == &sceneObject();
    if (mark->activeSelf() != focused) {
        mark->setActive(focused);
    }
}

void ButtonExtend::registerType(engine::ComponentRegistry& registry) {
    registry.add(
        "ButtonExtend",
        [](const nlohmann::json& fields,
           engine::TemplateContext&) -> engine::Result<std::unique_ptr<engine::Component>> {
            auto extend = std::make_unique<ButtonExtend>();
            engine::FieldReader read(fields);
            read.text("selectedMark", [&](const std::string& path) { extend->markPath = path; });
            if (!read.ok()) {
                return read.asError();
            }
            return std::unique_ptr<engine::Component>(std::move(extend));
        });
}
