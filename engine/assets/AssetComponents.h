#pragma once

namespace engine {

class ComponentRegistry;

/// Adds the asset layer's component types ("SpriteDisplay") to a template registry.
void registerAssetComponents(ComponentRegistry& registry);

}  // namespace engine
