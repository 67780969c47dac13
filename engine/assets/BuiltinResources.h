#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetRequest.h"

namespace engine {

class ComponentRegistry;

/// The resources shipped inside the program's Resources/ folder, found by their path without
/// extension ("UnAssetBundle/UIRoot") and by kind; see AssetDecoders for the file kinds.
class BuiltinResources {
public:
    /// `components` decodes templates; it must outlive the loads (the App owns it).
    BuiltinResources(std::filesystem::path root, const ComponentRegistry* components);

    const std::filesystem::path& root() const { return m_root; }
    /// The file for `path` that can be an asset of `kind`, or nothing. Paths that would
    /// leave the Resources folder find nothing.
    std::optional<std::filesystem::path> find(std::string_view path, AssetKind kind) const;
    /// A request that loads the resource when first polled. A missing resource fails quietly;
    /// a damaged one, or one larger than its kind's limit, fails with an error line in the
    /// engine log that names it.
    std::shared_ptr<AssetRequest> loadAsync(std::string path, AssetKind kind) const;

    /// The most bytes a resource file with this extension (".json") is read to: a file past it
    /// is refused unread, so that a damaged one costs no time or memory before it is reported.
    /// The limits stand far above what the game ships (templates and tables of a few hundred
    /// bytes, images and sounds within a bundle entry's limit).
    static uint64_t maxBytes(std::string_view extension);

private:
    Result<std::shared_ptr<Asset>> load(const std::string& path, AssetKind kind) const;

    std::filesystem::path m_root;
    const ComponentRegistry* m_components;
};

}  // namespace engine
