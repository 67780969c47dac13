#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"
#include "engine/base/Result.h"

namespace engine {

/// How to draw with a shader: the shader's name and the textures bound to its named slots.
/// Stored as JSON: {"shader": "...", "textures": ["_MainTex", "_AlphaTex"]}.
class MaterialAsset : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Material;

    MaterialAsset(std::string name, std::string shader);

    AssetKind kind() const override { return kKind; }
    const std::string& shader() const { return m_shader; }

    /// Binds `texture` to the slot `property` (a slot the material does not list is added).
    void setTexture(std::string_view property, std::shared_ptr<const Texture> texture);
    /// The texture in a slot, or nullptr when the slot is empty or unknown.
    std::shared_ptr<const Texture> texture(std::string_view property) const;
    bool hasProperty(std::string_view property) const;

    /// A copy with the same shader and bindings, to bind other textures to.
    std::shared_ptr<MaterialAsset> clone() const;

    /// Reads the JSON form; errors name the material.
    static Result<std::shared_ptr<MaterialAsset>> parse(const std::string& name,
                                                        std::string_view jsonText);

private:
    std::string m_shader;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> m_textures;
};

}  // namespace engine
