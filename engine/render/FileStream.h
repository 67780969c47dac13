#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/base/Result.h"

struct SDL_RWops;

namespace engine {

/// An SDL stream over a regular file that reads in place at the stream's own offset: a seek
/// costs no system call and a read costs one, and nothing of the file is copied into memory
/// or mapped into the process. SDL's own file stream goes through stdio, which reads a whole
/// buffer again after every seek, and FreeType seeks before nearly every read of a font; a
/// mapping of a large font counts every page near every glyph read as the process's own.
class FileStream {
public:
    /// Opens `file`, refused as FileBytes::read() refuses it (a folder, a device, a pipe, or a
    /// file larger than `maxBytes`); closing the stream closes the file.
    static Result<SDL_RWops*> open(const std::filesystem::path& file, uint64_t maxBytes);
};

}  // namespace engine
