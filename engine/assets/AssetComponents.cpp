#include "engine/assets/AssetComponents.h"

#include <nlohmann/json.hpp>

#include "engine/assets/SpriteDisplay.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

// {"type": "SpriteDisplay", "sprite": "64", "nativeSize": [128, 128]}: the image named "64" of
// the template's bundle; the optional native size is the one it lays out at (see Sprite).
Result<std::unique_ptr<Component>> makeSpriteDisplay(const nlohmann::json& fields,
                                                     TemplateContext& context) {
    if (!fields.contains("sprite") || !fields["sprite"].is_string()) {
        return Error{"sprite: an image name is required"};
    }
    // A missing image leaves the display empty; the context has already said which one.
    std::shared_ptr<const Sprite> sprite = context.sprite(fields["sprite"].get<std::string>());
    if (fields.contains("nativeSize")) {
        const nlohmann::json& size = fields["nativeSize"];
        const auto positive = [](const nlohmann::json& value) {
            return value.is_number_integer() && value.get<int64_t>() > 0 &&
                   value.get<int64_t>() <= 1 << 16;
        };
        if (!size.is_array() || size.size() != 2 || !positive(size[0]) || !positive(size[1])) {
            return Error{"nativeSize: two whole numbers of pixels from 1 to 65536 are required"};
        }
        if (sprite) {
            auto sized = std::make_shared<Sprite>(*sprite);
            sized->nativeWidth = size[0].get<int>();
            sized->nativeHeight = size[1].get<int>();
            sprite = std::move(sized);
        }
    }
    return std::unique_ptr<Component>(std::make_unique<SpriteDisplay>(std::move(sprite)));
}

}  // namespace

void registerAssetComponents(ComponentRegistry& registry) {
    registry.add("SpriteDisplay", makeSpriteDisplay);
}

}  // namespace engine
