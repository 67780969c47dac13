#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/BundleManifest.h"
#include "engine/base/Result.h"

namespace engine {

/// Turns folders into bundles and writes the manifest bundle that lists them with their
/// content hashes and dependencies. The archives are reproducible: entries sorted by name,
/// fixed timestamps, so an unchanged folder gives the same bytes and the same hash.
class BundlePacker {
public:
    /// One archive entry: its name and its contents.
    using Entry = std::pair<std::string, std::vector<uint8_t>>;

    /// A folder whose files (below it, at any depth) become the bundle `name`.
    struct Source {
        std::string name;
        std::filesystem::path folder;
        std::vector<std::string> dependencies;
    };

    /// Adds a bundle; its name must be lower case letters, digits, "_", "-" or ".".
    Status add(Source source);
    /// Packs every bundle into `outFolder/<name>` and the manifest into
    /// `outFolder/<manifestName>` (asset "AssetBundleManifest"). Files whose contents did not
    /// change are left untouched. Dependencies must name added bundles.
    Result<std::shared_ptr<BundleManifest>> write(const std::filesystem::path& outFolder,
                                                  const std::string& manifestName) const;

    /// An archive holding exactly these entries, in this order.
    static Result<std::vector<uint8_t>> pack(const std::vector<Entry>& entries);
    /// The files below `folder` as entries named by their relative path, sorted by name.
    static Result<std::vector<Entry>> entriesOf(const std::filesystem::path& folder);
    /// The manifest bundle's archive for `manifest`.
    static Result<std::vector<uint8_t>> packManifest(const BundleManifest& manifest);
    /// Whether `name` is acceptable as a bundle name.
    static bool isValidBundleName(const std::string& name);

private:
    std::vector<Source> m_sources;
};

}  // namespace engine
