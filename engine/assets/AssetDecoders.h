#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/TemplateLoader.h"
#include "engine/assets/Texture.h"
#include "engine/base/Result.h"

namespace engine {

class ComponentRegistry;

/// What decoding a template needs: the component types and the images it may name.
struct DecodeContext {
    const ComponentRegistry* components = nullptr;
    SpriteLookup sprites;
};

/// Turns a PNG file's bytes into a texture; an error names the image.
using ImageDecoder = std::function<Result<std::shared_ptr<Texture>>(
    const std::string& name, const std::vector<uint8_t>& bytes)>;

/// Turns an audio file's bytes into an audio clip asset.
using AudioDecoder =
    std::function<Result<std::shared_ptr<Asset>>(std::string name, std::vector<uint8_t> bytes)>;

/// Turns a file's bytes into an asset, chosen by the file's extension and the asked kind:
///   .json  object template (or, asked for a manifest, the bundle manifest)
///   .mat   material            .bytes .txt  raw bytes
///   .png   sprite or texture   .wav .ogg    audio clip
/// Images and sounds go through the decoders that the drawing and audio layers register.
class AssetDecoders {
public:
    /// Sets the decoder for .png files; the App registers the drawing layer's at start.
    static void setImageDecoder(ImageDecoder decoder);
    /// Sets the decoder for .wav and .ogg files; the App registers the audio layer's at start.
    static void setAudioDecoder(AudioDecoder decoder);

    /// Whether a file with this extension (".png") can become an asset of `kind`.
    static bool canProduce(std::string_view extension, AssetKind kind);
    /// Decodes one file; an error says what is wrong and names the asset.
    static Result<std::shared_ptr<Asset>> decode(const std::string& name,
                                                 std::string_view extension,
                                                 std::vector<uint8_t> bytes, AssetKind kind,
                                                 const DecodeContext& context);
};

}  // namespace engine
