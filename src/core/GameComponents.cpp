/*
 * Passes one registry to three UI component classes in turn, each adding its own type through
 * registerType().
 */
#include "core/GameComponents.h"

#include "ui/ButtonExtend.h"
#include "ui/ContentMgr.h"
#include "ui/EventTriggerListener.h"

void GameComponents::registerTypes(engine::ComponentRegistry& registry) {
    ButtonExtend::registerType(registry);
    UISystem::EventTriggerListener::registerType(registry);
    ContentMgr::registerType(registry);
}
