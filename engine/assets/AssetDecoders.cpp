/*
 * Turns the bytes of one file into an asset, picking the route from the file's extension and the
 * kind asked for. A single extension table answers both whether a conversion is possible and what
 * a request for any kind yields, so the two cannot disagree. Decoding checks that table first,
 * settles on one concrete kind and hands the bytes to the matching parser or to a decoder
 * registered beforehand. The image and audio decoders are process-wide state, and until one is
 * set, files of its sort give an error. Failures travel back as error results.
 */
#include "engine/assets/AssetDecoders.h"

#include <algorithm>
#include <span>

#include "engine/assets/BundleManifest.h"
#include "engine/assets/MaterialAsset.h"
#include "engine/assets/RawBytesAsset.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/assets/TextureAsset.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

// Built on the first call, so a decoder can be registered at any point of start-up. It returns a
// reference because the setter assigns through it; the function stays empty until then.
ImageDecoder& imageDecoder() {
    static ImageDecoder decoder;
    return decoder;
}

AudioDecoder& audioDecoder() {
    static AudioDecoder decoder;
    return decoder;
}

/// The kinds a file extension can become; the first is what "any kind" gives.
std::span<const AssetKind> kindsOf(std::string_view extension) {
    // These arrays are static because the returned span only points at them; as plain locals they
    // would be gone when the caller reads it.
    static constexpr AssetKind json[] = {AssetKind::ObjectTemplate, AssetKind::Manifest};
    static constexpr AssetKind image[] = {AssetKind::Sprite, AssetKind::Texture};
    static constexpr AssetKind raw[] = {AssetKind::RawBytes};
    static constexpr AssetKind material[] = {AssetKind::Material};
    static constexpr AssetKind audio[] = {AssetKind::AudioClip};
    // The match is exact, with the dot and in lower case: ".PNG" or "png" falls through to the
    // empty span.
    if (extension == ".json") {
        return json;
    }
    if (extension == ".png") {
        return image;
    }
    if (extension == ".bytes" || extension == ".txt") {
        return raw;
    }
    if (extension == ".mat") {
        return material;
    }
    if (extension == ".wav" || extension == ".ogg") {
        return audio;
    }
    return {};
}

// The view borrows the bytes without copying or adding a terminator, so the vector must outlive
// it.
std::string_view asText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Result<std::shared_ptr<Asset>> decodeImage(const std::string& name,
                                           const std::vector<uint8_t>& bytes, AssetKind kind) {
    if (!imageDecoder()) {
        return Error{name + ": no image decoder is set up"};
    }
    auto texture = imageDecoder()(name, bytes);
    if (!texture) {
        return Error{texture.error()};
    }
    if (kind == AssetKind::Texture) {
        return std::shared_ptr<Asset>(std::make_shared<TextureAsset>(name, texture.value()));
    }
    return std::shared_ptr<Asset>(
        std::make_shared<SpriteAsset>(name, SpriteAsset::wholeTexture(name, texture.value())));
}

Result<std::shared_ptr<Asset>> decodeJson(const std::string& name,
                                          const std::vector<uint8_t>& bytes, AssetKind kind,
                                          const DecodeContext& context) {
    if (kind == AssetKind::Manifest) {
        auto manifest = BundleManifest::parse(name, asText(bytes));
        if (!manifest) {
            return Error{manifest.error()};
        }
        return std::shared_ptr<Asset>(manifest.value());
    }
    // Stands in when the context carries no registry, so the loader still gets a valid reference.
    static const ComponentRegistry noComponents;
    const ComponentRegistry& components = context.components ? *context.components : noComponents;
    auto loaded = TemplateLoader::load(name, asText(bytes), components, context.sprites);
    if (!loaded) {
        return Error{loaded.error()};
    }
    return std::shared_ptr<Asset>(loaded.value());
}

}  // namespace

void AssetDecoders::setImageDecoder(ImageDecoder decoder) {
    imageDecoder() = std::move(decoder);
}

void AssetDecoders::setAudioDecoder(AudioDecoder decoder) {
    audioDecoder() = std::move(decoder);
}

bool AssetDecoders::canProduce(std::string_view extension, AssetKind kind) {
    const auto kinds = kindsOf(extension);
    if (kinds.empty()) {
        return false;
    }
    return kind == AssetKind::Any || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

Result<std::shared_ptr<Asset>> AssetDecoders::decode(const std::string& name,
                                                     std::string_view extension,
                                                     std::vector<uint8_t> bytes, AssetKind kind,
                                                     const DecodeContext& context) {
    if (!canProduce(extension, kind)) {
        return Error{name + ": a " + std::string(extension) + " file is not a " +
                     std::string(assetKindName(kind))};
    }
    // canProduce has ruled out an empty list, so front() is valid here. Any with ".png" becomes
    // Sprite, while Texture with ".png" stays Texture.
    const AssetKind produced = kind == AssetKind::Any ? kindsOf(extension).front() : kind;
    switch (produced) {
        case AssetKind::ObjectTemplate:
        case AssetKind::Manifest:
            return decodeJson(name, bytes, produced, context);
        case AssetKind::Sprite:
        case AssetKind::Texture:
            return decodeImage(name, bytes, produced);
        case AssetKind::RawBytes:
            // The bytes are this call's own copy, so they can be moved into the asset.
            return std::shared_ptr<Asset>(std::make_shared<RawBytesAsset>(name, std::move(bytes)));
        case AssetKind::Material: {
            auto material = MaterialAsset::parse(name, asText(bytes));
            if (!material) {
                return Error{material.error()};
            }
            return std::shared_ptr<Asset>(material.value());
        }
        case AssetKind::AudioClip:
            if (!audioDecoder()) {
                return Error{name + ": no audio decoder is set up"};
            }
            return audioDecoder()(name, std::move(bytes));
        // Any was replaced by a concrete kind above; the case keeps the switch complete.
        case AssetKind::Any:
            break;
    }
    return Error{name + ": cannot decode"};
}

}  // namespace engine
