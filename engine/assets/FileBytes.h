#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

/// Whole files in and out of memory.
class FileBytes {
public:
    /// A file's contents, or why it cannot be read.
    static Result<std::vector<uint8_t>> read(const std::filesystem::path& file);
    /// Writes `bytes` to `file` through a temporary file beside it and a rename, so that a
    /// reader never sees half a file and a failed write leaves the old file as it was.
    static Status writeAtomically(const std::filesystem::path& file,
                                  const std::vector<uint8_t>& bytes);
};

}  // namespace engine
