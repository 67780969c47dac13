#pragma once

/// Resource path prefixes, each ending in "/". Plain character arrays: usable in constant
/// expressions, free of start-up ordering, and `prefix + std::string` concatenates directly.
class LoadAssetpathName {
public:
    LoadAssetpathName() = delete;

    /// Resources outside the bundles, such as the UI root template.
    static constexpr char UnAssetBundle[] = "UnAssetBundle/";
    /// Background music and common sounds.
    static constexpr char CommonSound[] = "music/common/";
    /// Page templates.
    static constexpr char PageUI[] = "gameui/";
    /// Background animation objects.
    static constexpr char BgAniObj[] = "sence_ani/";
    /// Sprites: prefix of every tile and task icon path.
    static constexpr char SpriteObj[] = "Sprite/";
    /// Effect objects.
    static constexpr char EffectObj[] = "effect/";
    /// Item sounds.
    static constexpr char PropSound[] = "music/prop/";
    /// Model objects.
    static constexpr char fbxObj[] = "fbx/";
};
