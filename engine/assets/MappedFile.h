#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "engine/base/Result.h"

namespace engine {

/// A regular file mapped read-only into memory: only the pages that are read take memory, and
/// those are the system's page cache, shared with every other reader of the file. For large
/// files read in scattered places (fonts) where a heap copy would hold all of it.
class MappedFile {
public:
    /// Maps `file`, refused as FileBytes::read() refuses it (a folder, a device, a pipe, a file
    /// larger than `maxBytes` or an empty one) without waiting or mapping.
    static Result<MappedFile> map(const std::filesystem::path& file, uint64_t maxBytes);

    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    /// The file's bytes as they were mapped; valid while this object lives.
    std::span<const uint8_t> bytes() const { return {m_data, m_size}; }

private:
    MappedFile(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    void unmap();

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace engine
