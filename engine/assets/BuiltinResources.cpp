/*
 * Turns an extensionless path and a kind into one decoded asset from under the root folder. find()
 * picks the file, load() reads it within the limit for its extension and decodes it, and
 * loadAsync() defers load() to a request. Decoding a template can come back into load() through
 * the sprite lookup, once for an image it names. Nothing is cached here, so each load reads the
 * file again.
 */
#include "engine/assets/BuiltinResources.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/assets/AssetDecoders.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

/// A resource path stays inside the folder: relative, and no ".." step.
bool staysInside(const std::filesystem::path& relative) {
    // On Windows "C:x" has a drive but is not absolute, and joining it to the root could replace
    // the root.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        return false;
    }
    // Whole steps are compared: "a/../b" is refused, while a name such as "a..b" passes.
    return std::none_of(relative.begin(), relative.end(),
                        [](const std::filesystem::path& step) { return step == ".."; });
}

/// Texts: templates, materials and tables are read whole and parsed into trees many times
/// their size.
constexpr uint64_t kMaxTextBytes = 4ull << 20;
constexpr uint64_t kMaxMaterialBytes = 1ull << 20;

}  // namespace

uint64_t BuiltinResources::maxBytes(std::string_view extension) {
    if (extension == ".png" || extension == ".wav" || extension == ".ogg") {
        return Bundle::kMaxEntryBytes;
    }
    if (extension == ".mat") {
        return kMaxMaterialBytes;
    }
    // Any other extension, .json included, gets 4 << 20 = 4194304 bytes.
    return kMaxTextBytes;
}

BuiltinResources::BuiltinResources(std::filesystem::path root, const ComponentRegistry* components)
    : m_root(std::move(root)), m_components(components) {}

std::optional<std::filesystem::path> BuiltinResources::find(std::string_view path,
                                                            AssetKind kind) const {
    const std::filesystem::path relative(path);
    // A path ending in a slash, such as "a/", has an empty filename and names no resource.
    if (!staysInside(relative) || relative.filename().empty()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = m_root / relative.parent_path();
    // Dots in the name are kept: "a.b" matches the file "a.b.png", whose stem loses only the last
    // extension.
    const std::string stem = relative.filename().string();
    std::vector<std::filesystem::path> candidates;
    std::error_code failure;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        const std::filesystem::path& file = entry.path();
        if (entry.is_regular_file(failure) && file.stem() == stem &&
            AssetDecoders::canProduce(file.extension().string(), kind)) {
            // Several files can match: of x.ogg and x.wav, asked for as an audio clip, the smaller
            // path x.ogg wins.
            candidates.push_back(file);
        }
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    // Listing order differs between file systems; a fixed order keeps the choice stable.
    return *std::min_element(candidates.begin(), candidates.end());
}

std::shared_ptr<AssetRequest> BuiltinResources::loadAsync(std::string path, AssetKind kind) const {
    // The request keeps its own copy, so it may outlive this object.
    return AssetRequest::start(
        [self = *this, path = std::move(path), kind] { return self.load(path, kind); });
}

Result<std::shared_ptr<Asset>> BuiltinResources::load(const std::string& path,
                                                      AssetKind kind) const {
    const auto file = find(path, kind);
    if (!file) {
        return Error{"no built-in resource \"" + path + "\" of kind " +
                     std::string(assetKindName(kind))};
    }
    auto bytes = FileBytes::read(*file, maxBytes(file->extension().string()));
    if (!bytes) {
        Log::error("built-in resource \"" + path + "\": " + bytes.error());
        return Error{bytes.error()};
    }
    // Images a template names are looked up beside it.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The lookup captures this object, so it must not be kept beyond it.
    DecodeContext context{
        m_components, [this, folder](std::string_view name) {
            // A template "ui/Menu" that names "64" gets "ui/64"; one at the root gets plain "64".
            const std::string imagePath =
                folder.empty() ? std::string(name) : folder + "/" + std::string(name);
            auto image = find(imagePath, AssetKind::Sprite);
            if (!image) {
                return std::shared_ptr<const Sprite>();
            }
            auto decoded = load(imagePath, AssetKind::Sprite);
            // A failed load or an asset of another type ends as an empty sprite, so the template's
            // decoding goes on.
            auto* sprite = decoded ? dynamic_cast<SpriteAsset*>(decoded->get()) : nullptr;
            return sprite ? sprite->sprite() : std::shared_ptr<const Sprite>();
        }};
    const std::string name = std::filesystem::path(path).filename().string();
    auto asset = AssetDecoders::decode(name, file->extension().string(), std::move(bytes.value()),
                                       kind, context);
    if (!asset) {
        Log::error(asset.error());
    }
    return asset;
}

}  // namespace engine
