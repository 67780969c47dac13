/*
 * Hands the registry to each component's own registerType; a new component type needs its call
 * added here before templates can name it.
 */
#include "startup/GameComponents.h"

#include "ui/ButtonExtend.h"
#include "ui/ContentMgr.h"
#include "ui/EventTriggerListener.h"
#include "ui/Exit.h"
#include "ui/cd.h"

void GameComponents::registerTypes(engine::ComponentRegistry& registry) {
    ButtonExtend::registerType(registry);
    UISystem::EventTriggerListener::registerType(registry);
    ContentMgr::registerType(registry);
    Exit::registerType(registry);
    cd::registerType(registry);
}
