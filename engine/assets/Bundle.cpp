/*
 * Opens a zip archive through libzip, from a file or from bytes in memory, and indexes its entries
 * by their name without extension. A load goes from that index to an entry whose extension suits
 * the kind, unpacks it and passes the bytes to AssetDecoders. Images that a template names are
 * taken from this bundle first, then from the dependencies. Both ways of opening end in
 * openArchive(), which fills the index. After unload() the index remains but m_archive is null, so
 * a load must test isLoaded() before it touches the archive.
 */
#include "engine/assets/Bundle.h"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/assets/AssetDecoders.h"
#include "engine/assets/FileBytes.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

/// Splits "64@obj.json" into the asset name "64@obj" and the extension ".json".
std::pair<std::string, std::string> assetNameOf(const std::string& entryName) {
    const size_t slash = entryName.find_last_of('/');
    const size_t dot = entryName.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash)) {
        return {entryName, std::string()};
    }
    return {entryName.substr(0, dot), entryName.substr(dot)};
}

}  // namespace

Bundle::Bundle(std::string name, std::vector<uint8_t> bytes)
    : m_name(std::move(name)), m_bytes(std::move(bytes)) {}

Bundle::~Bundle() {
    unload();
}

// The open file changes hands on the way: descriptor, then stream, then zip source, then archive.
// Each failure branch closes just the owner of that moment, since closing an earlier one too would
// close the file twice.
Result<std::shared_ptr<Bundle>> Bundle::open(std::string name, const std::filesystem::path& file) {
    const std::string what = "bundle \"" + name + "\"";
    uint64_t size = 0;
    auto descriptor = FileBytes::openRegular(file, kMaxTotalBytes, &size);
    if (!descriptor) {
        return Error{what + ": " + descriptor.error()};
    }
    // Tested here because libzip takes an empty file for an archive without entries instead of
    // reporting an error.
    if (size == 0) {
        ::close(descriptor.value());
        return Error{what + ": the archive is empty"};
    }
    // The archive is read from the file entry by entry as assets load, so that its bytes are
    // not held in memory for as long as the bundle stays loaded.
    FILE* stream = ::fdopen(descriptor.value(), "rb");
    if (stream == nullptr) {
        ::close(descriptor.value());
        return Error{what + ": cannot read " + file.string()};
    }
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 cover the whole file. Once this succeeds, the source owns the stream
    // and closes it when freed.
    zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
    if (source == nullptr) {
        std::fclose(stream);
        // Copied before zip_error_fini(), which frees the text that zip_error_strerror() points
        // to.
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return Error{what + ": " + text};
    }
    zip_error_fini(&error);
    // The constructor is private, so std::make_shared cannot call it. The byte vector stays empty
    // for a bundle read from its file.
    std::shared_ptr<Bundle> bundle(new Bundle(std::move(name), {}));
    if (auto status = bundle->openArchive(source); !status) {
        return Error{status.error()};
    }
    return bundle;
}

Result<std::shared_ptr<Bundle>> Bundle::fromBytes(std::string name, std::vector<uint8_t> bytes) {
    // The bytes move into the bundle before the source is made, because the source only borrows
    // the buffer (its free flag is 0). m_bytes must not be changed while the archive is open.
    std::shared_ptr<Bundle> bundle(new Bundle(std::move(name), std::move(bytes)));
    const std::string what = "bundle \"" + bundle->m_name + "\"";
    if (bundle->m_bytes.empty()) {
        return Error{what + ": the archive is empty"};
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bundle->m_bytes.data(), bundle->m_bytes.size(), 0, &error);
    if (source == nullptr) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return Error{what + ": " + text};
    }
    zip_error_fini(&error);
    if (auto status = bundle->openArchive(source); !status) {
        return Error{status.error()};
    }
    return bundle;
}

Status Bundle::openArchive(zip_source_t* source) {
    const std::string what = "bundle \"" + m_name + "\"";
    zip_error_t error;
    zip_error_init(&error);
    // ZIP_CHECKCONS compares the central directory with the entries, so a damaged archive is
    // refused here instead of failing half-way through a load.
    m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (m_archive == nullptr) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        // A failed zip_open_from_source() leaves the source with the caller. After a success it
        // belongs to the archive, and zip_discard() frees it.
        zip_source_free(source);
        return Error{what + ": not a readable archive (" + text + ")"};
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    uint64_t totalBytes = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), 0);
        if (entry == nullptr) {
            continue;
        }
        zip_stat_t stat;
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE) != 0) {
            // Summed with a cap, so that no declared sizes can wrap the total around.
            totalBytes = std::min(totalBytes + std::min<uint64_t>(stat.size, kMaxTotalBytes + 1),
                                  kMaxTotalBytes + 1);
        }
        std::string entryName(entry);
        m_entryNames.push_back(entryName);
        // Folder entries are listed in m_entryNames but are not assets.
        if (entryName.empty() || entryName.back() == '/') {
            continue;
        }
        auto [asset, extension] = assetNameOf(entryName);
        // The stored index is libzip's own, which can differ from the position in m_entryNames
        // when an entry without a name was skipped. Entries that differ only in extension share
        // one asset name, in archive order.
        m_assets[asset].push_back({static_cast<uint64_t>(i), extension});
    }
    // The capped sum still shows an excess: entries of 200 and 100 MiB give 256 MiB plus one byte,
    // which is over the limit.
    if (totalBytes > kMaxTotalBytes) {
        zip_discard(m_archive);
        // Set to null so that the destructor does not discard the archive a second time.
        m_archive = nullptr;
        return Error{what + ": its entries unpack to more than " +
                     std::to_string(kMaxTotalBytes >> 20) + " MiB"};
    }
    return {};
}

std::vector<std::string> Bundle::entryNames() const {
    return m_entryNames;
}

const Bundle::EntryRef* Bundle::findEntry(std::string_view asset, AssetKind kind) const {
    auto found = m_assets.find(asset);
    if (found == m_assets.end()) {
        return nullptr;
    }
    // When several extensions suit the kind, the first in archive order wins.
    for (const EntryRef& entry : found->second) {
        if (AssetDecoders::canProduce(entry.extension, kind)) {
            return &entry;
        }
    }
    return nullptr;
}

bool Bundle::contains(std::string_view asset, AssetKind kind) const {
    return findEntry(asset, kind) != nullptr;
}

// Needs an open archive; loadAssetNow() checks that before it calls.
Result<std::vector<uint8_t>> Bundle::readEntry(uint64_t index) const {
    const std::string what = "bundle \"" + m_name + "\"";
    zip_stat_t stat;
    if (zip_stat_index(m_archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        return Error{what + ": " + zip_strerror(m_archive)};
    }
    if (stat.size > kMaxEntryBytes) {
        return Error{what + ": entry \"" + std::string(stat.name) + "\" unpacks to " +
                     std::to_string(stat.size) + " bytes, more than the " +
                     std::to_string(kMaxEntryBytes >> 20) + " MiB an entry may hold"};
    }
    zip_file_t* file = zip_fopen_index(m_archive, index, 0);
    if (file == nullptr) {
        return Error{what + ": " + zip_strerror(m_archive)};
    }
    std::vector<uint8_t> bytes(stat.size);
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    // libzip checks the entry's CRC when the whole entry has been read.
    std::string failure = read < 0 ? zip_file_strerror(file) : std::string();
    zip_fclose(file);
    // A short read counts as damage too: an entry that declares 1000 bytes but yields 900 fails
    // here, with no libzip text to add.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        return Error{what + ": damaged entry \"" + stat.name + "\"" +
                     (failure.empty() ? std::string() : " (" + failure + ")")};
    }
    return bytes;
}

Result<std::shared_ptr<Asset>> Bundle::loadAsset(std::string_view asset, AssetKind kind,
                                                 const BundleLoadContext& context) {
    // A load ends with an asset or an error, also when memory runs out or a decoder throws:
    // the callers are frame tasks and asynchronous requests that must always finish.
    try {
        return loadAssetNow(asset, kind, context);
    } catch (const std::exception& thrown) {
        const std::string message = "bundle \"" + m_name + "\": cannot load \"" +
                                    std::string(asset) + "\": " + thrown.what();
        Log::error(message);
        return Error{message};
    }
}

Result<std::shared_ptr<Asset>> Bundle::loadAssetNow(std::string_view asset, AssetKind kind,
                                                    const BundleLoadContext& context) {
    const std::string what = "bundle \"" + m_name + "\"";
    if (!isLoaded()) {
        return Error{what + " is unloaded"};
    }
    const EntryRef* entry = findEntry(asset, kind);
    if (entry == nullptr) {
        return Error{what + " has no " + std::string(assetKindName(kind)) + " asset \"" +
                     std::string(asset) + "\""};
    }
    auto bytes = readEntry(entry->index);
    if (!bytes) {
        Log::error(bytes.error());
        return Error{bytes.error()};
    }
    DecodeContext decode{
        context.components, [this, &context](std::string_view image) {
            // sprite() loads with an empty context, so a dependency is searched for its own images
            // but not for those of its dependencies. Null dependencies are skipped, and the first
            // match in list order wins.
            if (auto own = sprite(image)) {
                return own;
            }
            for (const auto& dependency : context.dependencies) {
                if (auto found = dependency ? dependency->sprite(image) : nullptr) {
                    return found;
                }
            }
            return std::shared_ptr<const Sprite>();
        }};
    auto decoded = AssetDecoders::decode(std::string(asset), entry->extension,
                                         std::move(bytes.value()), kind, decode);
    if (!decoded) {
        Log::error(what + ": " + decoded.error());
    }
    return decoded;
}

std::shared_ptr<AssetRequest> Bundle::loadAssetAsync(std::string asset, AssetKind kind,
                                                     BundleLoadContext context) {
    // The request shares ownership of the bundle until its job has run, and its copy of the
    // context does the same for the dependencies. The bundle may still be unloaded before the
    // first poll, and then the load ends with an error.
    return AssetRequest::start([self = shared_from_this(), asset = std::move(asset), kind,
                                context] { return self->loadAsset(asset, kind, context); });
}

std::shared_ptr<const Sprite> Bundle::sprite(std::string_view asset) {
    // Looked up before the isLoaded() test, so a sprite decoded earlier is still handed out after
    // unload().
    if (auto cached = m_sprites.find(asset); cached != m_sprites.end()) {
        return cached->second;
    }
    if (!isLoaded() || !contains(asset, AssetKind::Sprite)) {
        return nullptr;
    }
    auto loaded = loadAsset(asset, AssetKind::Sprite, {});
    auto* image = loaded ? dynamic_cast<SpriteAsset*>(loaded->get()) : nullptr;
    // A failure is not remembered, so the next call for this image tries to decode it again.
    if (image == nullptr) {
        return nullptr;
    }
    m_sprites.emplace(std::string(asset), image->sprite());
    return image->sprite();
}

void Bundle::unload() {
    if (m_archive != nullptr) {
        // The archive goes before the bytes, because for a bundle made by fromBytes() its source
        // still points into m_bytes.
        zip_discard(m_archive);
        m_archive = nullptr;
        m_bytes.clear();
        // clear() alone would keep the vector's capacity; this asks for the memory back.
        m_bytes.shrink_to_fit();
    }
}

}  // namespace engine
