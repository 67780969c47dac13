#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The kinds of loadable things. `Any` is only used when asking: "whatever kind it is".
enum class AssetKind {
    Any,
    ObjectTemplate,
    RawBytes,
    AudioClip,
    Texture,
    Sprite,
    Material,
    Manifest
};

/// The kind's name, for messages.
constexpr std::string_view assetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Any:
            return "any";
        case AssetKind::ObjectTemplate:
            return "object template";
        case AssetKind::RawBytes:
            return "raw bytes";
        case AssetKind::AudioClip:
            return "audio clip";
        case AssetKind::Texture:
            return "texture";
        case AssetKind::Sprite:
            return "sprite";
        case AssetKind::Material:
            return "material";
        case AssetKind::Manifest:
            return "manifest";
    }
    return "unknown";
}

/// Something loaded from the built-in resources or a bundle; shared by everyone who holds it.
class Asset {
public:
    explicit Asset(std::string name) : m_name(std::move(name)) {}
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    virtual AssetKind kind() const = 0;
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

/// The kind an asset class stands for: T::kKind where the class names one, else Any (the
/// base class, or a class whose objects the loaders can only tell apart by their type).
template <class T>
constexpr AssetKind assetKindOf() {
    if constexpr (requires { T::kKind; }) {
        return T::kKind;
    } else {
        return AssetKind::Any;
    }
}

}  // namespace engine
