/*
 * Hands out references into one Slots share of the current game state, so assigning through an
 * accessor changes what later callers in that state see.
 */
#include "core/ServiceSlots.h"

#include "core/GameState.h"

namespace {
ServiceSlots::Slots& slots() {
    return GameState::current().part<ServiceSlots::Slots>();
}
}  // namespace

ServiceSlot<ResourceLoadManager>& ServiceSlots::resourceLoadManager() {
    return slots().resourceLoadManager;
}

engine::Weak<AssetManager>& ServiceSlots::assetLoadManager() {
    return slots().assetLoadManager;
}

engine::Weak<MusicManager>& ServiceSlots::musicManager() {
    return slots().musicManager;
}

engine::Weak<engine::SceneObject>& ServiceSlots::Pool() {
    return slots().Pool;
}

engine::Weak<engine::SceneObject>& ServiceSlots::voiceRoot() {
    return slots().voiceRoot;
}

// Returns a plain pointer, not a slot; check it for null before use.
engine::Host* ServiceSlots::host() {
    return GameState::current().host();
}
