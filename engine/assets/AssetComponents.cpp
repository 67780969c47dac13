#include "engine/assets/AssetComponents.h"

#include <nlohmann/json.hpp>

#include "engine/assets/SpriteDisplay.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

// {"type": "SpriteDisplay", "sprite": "64"}: the image named "64" of the template's bundle.
Result<std::unique_ptr<Component>> makeSpriteDisplay(const nlohmann::json& fields,
                                                     TemplateContext& context) {
    if (!fields.contains("sprite") || !fields["sprite"].is_string()) {
        return Error{"sprite: an image name is required"};
    }
    // A missing image leaves the display empty; the context has already said which one.
    std::shared_ptr<const Sprite> sprite = context.sprite(fields["sprite"].get<std::string>());
    return std::unique_ptr<Component>(std::make_unique<SpriteDisplay>(std::move(sprite)));
}

}  // namespace

void registerAssetComponents(ComponentRegistry& registry) {
    registry.add("SpriteDisplay", makeSpriteDisplay);
}

}  // namespace engine
