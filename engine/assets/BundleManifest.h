#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Result.h"

namespace engine {

/// What a set of bundles holds: per bundle its content hash (SHA-256 of the archive) and the
/// bundles it depends on. Stored as the asset "AssetBundleManifest" of the manifest bundle:
/// {"bundles": [{"name": "ui", "hash": "<64 hex digits>", "size": 1234,
///               "dependencies": ["common"]}]} ("size" is optional).
/// The list order is the manifest order that dependency lists follow.
class BundleManifest : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Manifest;
    /// The asset name of the manifest inside its bundle.
    static constexpr std::string_view kAssetName = "AssetBundleManifest";
    /// The largest manifest read, as its bundle's archive and as its text. The game's own
    /// lists nine bundles in under 2 KB; this leaves room for a few thousand, while a device
    /// or a bomb named as the manifest stops here rather than at a bundle's limits.
    static constexpr uint64_t kMaxBytes = 512 << 10;

    struct Entry {
        std::string name;
        std::string hash;
        std::vector<std::string> dependencies;
        /// The archive's size in bytes, the most a download of it may bring; 0 when unknown.
        uint64_t size = 0;
    };

    explicit BundleManifest(std::string name = std::string(kAssetName));

    AssetKind kind() const override { return kKind; }

    /// Adds a bundle at the end of the manifest order; a name already listed is replaced.
    void add(Entry entry);
    /// Every bundle name, in manifest order.
    std::vector<std::string> bundleNames() const;
    bool contains(std::string_view bundle) const;
    /// The bundle's content hash, or the empty text for an unlisted bundle.
    std::string hash(std::string_view bundle) const;
    /// The bundle's archive size, or 0 when unknown or unlisted.
    uint64_t size(std::string_view bundle) const;
    /// The bundles `bundle` names itself, in its own order.
    std::vector<std::string> dependencies(std::string_view bundle) const;
    /// Every bundle `bundle` depends on directly or through others, in manifest order, without
    /// `bundle` itself; a cycle does not loop.
    std::vector<std::string> allDependencies(std::string_view bundle) const;

    /// The JSON form.
    std::string toJson() const;
    /// Reads the JSON form; every error names the manifest and the JSON path.
    static Result<std::shared_ptr<BundleManifest>> parse(std::string name,
                                                         std::string_view jsonText);

private:
    const Entry* find(std::string_view bundle) const;
    std::optional<size_t> indexOf(std::string_view bundle) const;

    std::vector<Entry> m_entries;
    /// Each bundle's position in m_entries, so that lookups stay cheap with many bundles.
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace engine
