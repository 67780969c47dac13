/*
 * Keeps a material as a shader name and a map from slot name to texture. parse() builds one from
 * JSON with its slots listed but empty, and setTexture() fills them later. clone() copies the
 * pointers, so both materials share textures yet can be rebound separately.
 */
#include "engine/assets/MaterialAsset.h"

#include <nlohmann/json.hpp>

namespace engine {

MaterialAsset::MaterialAsset(std::string name, std::string shader)
    : Asset(std::move(name)), m_shader(std::move(shader)) {}

// The map is searched with the string_view as it is; a key string is made only for a new slot. A
// null texture empties the slot but keeps it listed.
void MaterialAsset::setTexture(std::string_view property, std::shared_ptr<const Texture> texture) {
    auto found = m_textures.find(property);
    if (found == m_textures.end()) {
        m_textures.emplace(std::string(property), std::move(texture));
    } else {
        found->second = std::move(texture);
    }
}

// Null stands for both an empty and an unknown slot; hasProperty() tells them apart.
std::shared_ptr<const Texture> MaterialAsset::texture(std::string_view property) const {
    auto found = m_textures.find(property);
    return found == m_textures.end() ? nullptr : found->second;
}

bool MaterialAsset::hasProperty(std::string_view property) const {
    return m_textures.find(property) != m_textures.end();
}

std::shared_ptr<MaterialAsset> MaterialAsset::clone() const {
    auto copy = std::make_shared<MaterialAsset>(name(), m_shader);
    copy->m_textures = m_textures;
    return copy;
}

Result<std::shared_ptr<MaterialAsset>> MaterialAsset::parse(const std::string& name,
                                                            std::string_view jsonText) {
    // With exceptions off, bad syntax gives a discarded value, which the next test catches.
    const nlohmann::json json = nlohmann::json::parse(jsonText, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return Error{name + ": a material is a JSON object"};
    }
    // contains() comes first because operator[] on a const object must not be given a missing key.
    if (!json.contains("shader") || !json["shader"].is_string()) {
        return Error{name + ": shader: a text is required"};
    }
    auto material = std::make_shared<MaterialAsset>(name, json["shader"].get<std::string>());
    if (json.contains("textures")) {
        const nlohmann::json& slots = json["textures"];
        if (!slots.is_array()) {
            return Error{name + ": textures: a list of slot names is required"};
        }
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].is_string()) {
                return Error{name + ": textures[" + std::to_string(i) + "]: a text is required"};
            }
            // A name listed twice yields one slot.
            material->setTexture(slots[i].get<std::string>(), nullptr);
        }
    }
    return material;
}

}  // namespace engine
