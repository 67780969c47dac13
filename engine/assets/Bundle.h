#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetRequest.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Result.h"

struct zip;
struct zip_source;

namespace engine {

class Bundle;
class ComponentRegistry;

/// What loading a template from a bundle needs besides the bundle itself.
struct BundleLoadContext {
    /// The component types templates may name; nullptr allows none.
    const ComponentRegistry* components = nullptr;
    /// Bundles whose images the bundle's templates may name, searched after the bundle itself.
    std::vector<std::shared_ptr<Bundle>> dependencies;
};

/// A bundle: a zip archive whose entries are assets, named by the entry name without its
/// extension ("64@obj.json" is the asset "64@obj"). Assets are decoded when loaded and stay
/// alive with whoever holds them, also after the bundle is unloaded.
class Bundle : public std::enable_shared_from_this<Bundle> {
public:
    /// The largest entry that is read: the sizes an archive declares are outside input, and
    /// one claiming gigabytes is refused before anything is allocated for it.
    static constexpr uint64_t kMaxEntryBytes = 64ull << 20;
    /// The largest sum of the entries' sizes, and the largest archive, that is opened.
    static constexpr uint64_t kMaxTotalBytes = 256ull << 20;

    /// Opens an archive from a file, which is read entry by entry as assets load; a damaged or
    /// non-zip file is an error naming the bundle.
    static Result<std::shared_ptr<Bundle>> open(std::string name,
                                                const std::filesystem::path& file);
    /// Opens an archive held in memory.
    static Result<std::shared_ptr<Bundle>> fromBytes(std::string name, std::vector<uint8_t> bytes);

    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;
    ~Bundle();

    const std::string& name() const { return m_name; }
    /// The archive's entry names, in archive order.
    std::vector<std::string> entryNames() const;
    /// Whether an asset of that name can be loaded as `kind`.
    bool contains(std::string_view asset, AssetKind kind = AssetKind::Any) const;

    /// Loads and decodes an asset now. A missing asset is a quiet error; damaged data is an
    /// error that is also written to the engine log. No exception leaves a load.
    Result<std::shared_ptr<Asset>> loadAsset(std::string_view asset, AssetKind kind,
                                             const BundleLoadContext& context);
    /// A request for an asset that loads when first polled.
    std::shared_ptr<AssetRequest> loadAssetAsync(std::string asset, AssetKind kind,
                                                 BundleLoadContext context);
    /// An image of this bundle as a sprite, decoded once and kept; nullptr when missing.
    std::shared_ptr<const Sprite> sprite(std::string_view asset);

    /// Closes the archive. Assets loaded from it stay alive; later loads fail.
    void unload();
    bool isLoaded() const { return m_archive != nullptr; }
    /// The bytes of the archive held in memory: those of a bundle made from bytes while it is
    /// loaded, none for one read from its file.
    size_t archiveBytesHeld() const { return m_bytes.size(); }

private:
    struct EntryRef {
        uint64_t index;
        std::string extension;
    };

    Bundle(std::string name, std::vector<uint8_t> bytes);
    /// Opens the archive from `source`, which it takes over (and frees on failure).
    Status openArchive(zip_source* source);
    const EntryRef* findEntry(std::string_view asset, AssetKind kind) const;
    Result<std::vector<uint8_t>> readEntry(uint64_t index) const;
    Result<std::shared_ptr<Asset>> loadAssetNow(std::string_view asset, AssetKind kind,
                                                const BundleLoadContext& context);

    std::string m_name;
    std::vector<uint8_t> m_bytes;
    ::zip* m_archive = nullptr;
    std::vector<std::string> m_entryNames;
    std::map<std::string, std::vector<EntryRef>, std::less<>> m_assets;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> m_sprites;
};

}  // namespace engine
