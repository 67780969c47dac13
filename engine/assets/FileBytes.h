#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

/// Whole files in and out of memory.
class FileBytes {
public:
    /// No limit on the size of a file read.
    static constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

    /// A regular file's contents, or why it cannot be read: a folder, a device, a pipe or a
    /// file larger than `maxBytes` is refused without reading it (opening never waits for a
    /// pipe's writer).
    static Result<std::vector<uint8_t>> read(const std::filesystem::path& file,
                                             uint64_t maxBytes = kUnlimited);
    /// A read-only descriptor of a regular file no larger than `maxBytes`, refused as read()
    /// refuses it, for a reader that takes the file in parts; the caller closes it. The file's
    /// size at opening goes to `size` when given.
    static Result<int> openRegular(const std::filesystem::path& file, uint64_t maxBytes,
                                   uint64_t* size = nullptr);
    /// Writes `bytes` to `file` through a temporary file beside it and a rename, so that a
    /// reader never sees half a file and a failed write leaves the old file as it was. The
    /// file's contents are flushed to the disk before the rename and the folder's entry after
    /// it, so that a power loss leaves either the old or the new file, never an empty one.
    static Status writeAtomically(const std::filesystem::path& file,
                                  const std::vector<uint8_t>& bytes);
    /// Writes `bytes` to `file` whole or not at all wherever that can be had: a regular file (or
    /// a missing one, or the regular file a link names) through writeAtomically(), so that a
    /// write that fails half-way leaves the file as it was; a device, a pipe or another
    /// special file in place through write().
    static Status writeWhole(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
    /// Writes `bytes` to `file` in place (a device or a pipe included), checking every step up
    /// to the close, so that a full disk or a file that takes no writes is an error.
    static Status write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
    /// Flushes a folder's entries (a rename or a new file in it) to the disk.
    static Status syncFolder(const std::filesystem::path& folder);
};

}  // namespace engine
