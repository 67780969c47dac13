/*
 * Packs folders into zip archives in memory with libzip and writes them out together with a
 * manifest of their hashes. For each added source, write() checks the dependencies, then passes
 * the folder through entriesOf(), pack() and writeIfChanged() and records the archive in the
 * manifest. The manifest goes through the same pack() and is written last, so it is replaced only
 * once the bundles it lists are on disk. The first error ends the run; bundles written before it
 * stay.
 */
#include "engine/assets/BundlePacker.h"

#include <zip.h>

#include <algorithm>
#include <system_error>

#include "engine/assets/FileBytes.h"
#include "engine/assets/Sha256.h"

namespace engine {

namespace {

// 2020-01-01 00:00:00 UTC: any fixed time keeps archives byte-for-byte reproducible.
constexpr time_t kEntryTime = 1577836800;

// The text belongs to the archive, so it is copied here and outlives the zip_discard that follows
// in the error paths.
std::string lastError(zip_t* archive) {
    return zip_strerror(archive);
}

/// Reads a finished in-memory archive back out of its source.
Result<std::vector<uint8_t>> drain(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_open(source) != 0) {
        return Error{"cannot read the packed archive"};
    }
    // The valid bits tell which fields libzip filled in; without ZIP_STAT_SIZE the size must not
    // be used for the buffer below.
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        zip_source_close(source);
        return Error{"cannot size the packed archive"};
    }
    std::vector<uint8_t> bytes(stat.size);
    const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        return Error{"cannot read the packed archive"};
    }
    return bytes;
}

/// Writes `bytes` to `file` unless it already holds exactly them.
Status writeIfChanged(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    // A file that cannot be read, such as one not there yet on a first run, counts as changed and
    // is written.
    auto existing = FileBytes::read(file);
    if (existing && existing.value() == bytes) {
        return {};
    }
    return FileBytes::writeAtomically(file, bytes);
}

}  // namespace

// Narrower than BundleName::check: "ui.bundle" passes, but "UI", "ui/menu" and ".ui" do not.
// Without slashes a bundle is always a file directly in the output folder.
bool BundlePacker::isValidBundleName(const std::string& name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

Status BundlePacker::add(Source source) {
    if (!isValidBundleName(source.name)) {
        return Error{"\"" + source.name +
                     "\" is not a bundle name (lower case letters, digits, _ - . only)"};
    }
    // The name is also the output file's name, so a second bundle of that name would overwrite the
    // first.
    for (const Source& existing : m_sources) {
        if (existing.name == source.name) {
            return Error{"bundle \"" + source.name + "\" is added twice"};
        }
    }
    m_sources.push_back(std::move(source));
    return {};
}

Result<std::vector<uint8_t>> BundlePacker::pack(const std::vector<Entry>& entries) {
    if (entries.empty()) {
        // libzip writes no file at all for an archive without entries; an empty bundle is
        // still a valid zip: just the end-of-central-directory record.
        std::vector<uint8_t> empty(22, 0);
        // The record's signature; the other 18 bytes stay zero, which means no entries, no
        // directory and no comment.
        empty[0] = 'P';
        empty[1] = 'K';
        empty[2] = 5;
        empty[3] = 6;
        return empty;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return Error{"cannot create an archive in memory"};
    }
    // Keeps the source alive past zip_close, which is where the archive is written into it.
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        // A failed open takes over no reference, so both are released here: the one from creation
        // and the one from zip_source_keep.
        zip_source_free(source);
        zip_source_free(source);
        return Error{"cannot create an archive in memory"};
    }
    for (const auto& [name, contents] : entries) {
        // The last argument 0 leaves the bytes with the caller, and libzip reads them only in
        // zip_close. The entries must therefore stay alive and unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, contents.data(), contents.size(), 0);
        const zip_int64_t index =
            data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        // On success the archive owns data; on failure it is still ours to free. A repeated entry
        // name also ends up here, since ZIP_FL_OVERWRITE is not given.
        if (index < 0) {
            const std::string why = lastError(archive);
            if (data != nullptr) {
                zip_source_free(data);
            }
            zip_discard(archive);
            zip_source_free(source);
            return Error{"cannot add \"" + name + "\" to the archive: " + why};
        }
        // Without this the entry would carry the time of packing, and the hash would change with
        // each run.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0);
    }
    // A successful close frees the archive and its reference to the source, leaving the kept one
    // for drain. A failed close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        const std::string why = lastError(archive);
        zip_discard(archive);
        zip_source_free(source);
        return Error{"cannot write the archive: " + why};
    }
    auto bytes = drain(source);
    zip_source_free(source);
    return bytes;
}

Result<std::vector<BundlePacker::Entry>> BundlePacker::entriesOf(
    const std::filesystem::path& folder) {
    std::error_code failure;
    if (!std::filesystem::is_directory(folder, failure)) {
        return Error{folder.string() + " is not a folder"};
    }
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        // Folders get no entries of their own, so an empty subfolder leaves no trace in the
        // archive.
        if (it->is_regular_file(failure)) {
            files.push_back(it->path());
        }
    }
    if (failure) {
        return Error{"cannot list " + folder.string() + ": " + failure.message()};
    }
    std::vector<Entry> entries;
    for (const auto& file : files) {
        auto bytes = FileBytes::read(file);
        if (!bytes) {
            return Error{bytes.error()};
        }
        // Forward slashes on every platform: with folder "art/ui", the file "art/ui/icons/a.png"
        // becomes "icons/a.png".
        entries.emplace_back(file.lexically_relative(folder).generic_string(),
                             std::move(bytes.value()));
    }
    // Directory iteration has no defined order, so the sort is what makes the archive repeatable.
    // It compares bytes: "Z.png" comes before "a.png".
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return entries;
}

Result<std::vector<uint8_t>> BundlePacker::packManifest(const BundleManifest& manifest) {
    const std::string json = manifest.toJson();
    return pack({{std::string(BundleManifest::kAssetName) + ".json",
                  std::vector<uint8_t>(json.begin(), json.end())}});
}

Result<std::shared_ptr<BundleManifest>> BundlePacker::write(const std::filesystem::path& outFolder,
                                                            const std::string& manifestName) const {
    std::error_code failure;
    std::filesystem::create_directories(outFolder, failure);
    if (failure) {
        return Error{"cannot create " + outFolder.string() + ": " + failure.message()};
    }
    auto manifest = std::make_shared<BundleManifest>();
    for (const Source& source : m_sources) {
        for (const std::string& dependency : source.dependencies) {
            // Looked up among all sources, so a bundle may depend on one added after it. Only a
            // direct dependency on itself is refused; "a" and "b" naming each other passes.
            const bool known = std::any_of(m_sources.begin(), m_sources.end(),
                                           [&](const Source& s) { return s.name == dependency; });
            if (!known || dependency == source.name) {
                return Error{"bundle \"" + source.name + "\" depends on \"" + dependency +
                             "\", which is not another packed bundle"};
            }
        }
        auto entries = entriesOf(source.folder);
        if (!entries) {
            return Error{"bundle \"" + source.name + "\": " + entries.error()};
        }
        auto archive = pack(entries.value());
        if (!archive) {
            return Error{"bundle \"" + source.name + "\": " + archive.error()};
        }
        if (auto written = writeIfChanged(outFolder / source.name, archive.value()); !written) {
            return Error{written.error()};
        }
        // Hash and size come from the bytes in memory, so they are the same whether or not the
        // file was rewritten. The order of add() calls becomes the manifest order.
        manifest->add({source.name, Sha256::hex(archive.value()), source.dependencies,
                       archive.value().size()});
    }
    auto archive = packManifest(*manifest);
    if (!archive) {
        return Error{"manifest: " + archive.error()};
    }
    if (auto written = writeIfChanged(outFolder / manifestName, archive.value()); !written) {
        return Error{written.error()};
    }
    return manifest;
}

}  // namespace engine
