/*
 * Moves the remote's focus to a button through the event dispatcher, either outright or when
 * nothing is selected.
 */
#include "game/RemoteFocus.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventDispatcher.h"
#include "ui/UIManager.h"

engine::EventDispatcher* RemoteFocus::dispatcher() {
    // The UI's own event system comes first; the host's dispatcher stands in when there is none.
    if (engine::EventDispatcher* own = UIManager::eventSystem().get()) {
        return own;
    }
    return engine::EventDispatcher::of(ServiceSlots::host());
}

void RemoteFocus::give(engine::Button* button) {
    engine::EventDispatcher* events = dispatcher();
    if (events == nullptr) {
        return;
    }
    // With a null button this leaves nothing selected.
    events->setSelected(nullptr);
    if (button != nullptr) {
        events->setSelected(&button->sceneObject());
    }
}

void RemoteFocus::keep(engine::Button* button) {
    engine::EventDispatcher* events = dispatcher();
    if (events != nullptr && button != nullptr && events->selected() == nullptr) {
        events->setSelected(&button->sceneObject());
    }
}
