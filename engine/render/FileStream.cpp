/*
 * Serves SDL read requests from a file descriptor with positioned reads, keeping the stream's
 * offset in its own state. Opening allocates that state, hangs it on the SDL stream and installs
 * the callbacks, which fetch it back on every call. A seek changes only the stored offset; a read
 * starts there, goes through a small block cache or directly to the file, and moves the offset on.
 * Closing gives back the descriptor, the state and the stream together. Nothing here locks, so one
 * stream must not be used from two threads at once.
 */
#include "engine/render/FileStream.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/assets/FileBytes.h"

namespace engine {

namespace {

// Small reads (FreeType reads a glyph's advance a few bytes at a time, and glyphs near each
// other) are served from a few recently read blocks; larger ones go straight to the file.
constexpr size_t kBlockBytes = 4096;
// Together the blocks take 16 x 4096 bytes, 64 KiB, for each open stream.
constexpr size_t kBlocks = 16;

struct Block {
    // -1 marks a block that holds nothing; it matches no lookup, because real starts are multiples
    // of the block size from 0 up.
    Sint64 start = -1;
    size_t length = 0;
    // The value of the file's `reads` counter at the last use; 0 for a block never used, so unused
    // blocks are filled first.
    uint64_t lastUsed = 0;
    std::array<char, kBlockBytes> bytes{};
};

// Owned by the SDL stream through its `data1` pointer, from open() until streamClose() deletes it.
struct OpenFile {
    int descriptor = -1;
    Sint64 size = 0;
    Sint64 offset = 0;
    std::array<Block, kBlocks> blocks;
    // Goes up with each block lookup that succeeds and serves as the clock for `lastUsed`.
    uint64_t reads = 0;
};

// Reads up to `wanted` bytes at `at`, whatever a signal interrupts; -1 on an error.
ssize_t readAt(int descriptor, char* data, size_t wanted, Sint64 at) {
    size_t done = 0;
    while (done < wanted) {
        const ssize_t read =
            ::pread(descriptor, data + done, wanted - done, static_cast<off_t>(at + done));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            SDL_SetError("cannot read the file: %s", std::strerror(errno));
            return -1;
        }
        // The end of the file: the caller gets the shorter count, not an error.
        if (read == 0) {
            break;
        }
        done += static_cast<size_t>(read);
    }
    return static_cast<ssize_t>(done);
}

// The block holding `at`, read now if none does; nullptr when it cannot be read.
const Block* blockAt(OpenFile& file, Sint64 at) {
    // Rounds down to a block border: 5000 - 5000 % 4096 = 4096.
    const Sint64 start = at - at % static_cast<Sint64>(kBlockBytes);
    Block* oldest = &file.blocks[0];
    for (Block& block : file.blocks) {
        if (block.start == start) {
            block.lastUsed = ++file.reads;
            return &block;
        }
        if (block.lastUsed < oldest->lastUsed) {
            oldest = &block;
        }
    }
    const ssize_t read = readAt(file.descriptor, oldest->bytes.data(), kBlockBytes, start);
    if (read < 0) {
        // The failed read may already have overwritten part of the old bytes, so the block must no
        // longer answer for its former start.
        oldest->start = -1;
        return nullptr;
    }
    oldest->start = start;
    // Shorter than a full block at the end of the file, and 0 when the block starts at or past it.
    oldest->length = static_cast<size_t>(read);
    oldest->lastUsed = ++file.reads;
    return oldest;
}

OpenFile& openFileOf(SDL_RWops* stream) {
    return *static_cast<OpenFile*>(stream->hidden.unknown.data1);
}

Sint64 streamSize(SDL_RWops* stream) {
    return openFileOf(stream).size;
}

Sint64 streamSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    OpenFile& file = openFileOf(stream);
    Sint64 base = 0;
    switch (whence) {
        case RW_SEEK_SET:
            break;
        case RW_SEEK_CUR:
            base = file.offset;
            break;
        case RW_SEEK_END:
            base = file.size;
            break;
        default:
            return SDL_SetError("unknown seek origin %d", whence);
    }
    // Tested before adding: at offset 100, a move of -100 from the current position reaches 0 and
    // -101 is refused. Positions past the end are accepted, and reads there return 0.
    if (offset < -base) {
        return SDL_SetError("seek before the start of the file");
    }
    file.offset = base + offset;
    return file.offset;
}

size_t streamRead(SDL_RWops* stream, void* data, size_t size, size_t count) {
    OpenFile& file = openFileOf(stream);
    if (size == 0 || count == 0) {
        return 0;
    }
    char* out = static_cast<char*>(data);
    const size_t wanted = size * count;
    size_t done = 0;
    // A request of a block or more skips the cache, so it does not push out the blocks that small
    // reads rely on. A failed read counts as 0 bytes and leaves the offset where it was.
    if (wanted >= kBlockBytes) {
        const ssize_t read = readAt(file.descriptor, out, wanted, file.offset);
        done = read > 0 ? static_cast<size_t>(read) : 0;
    } else {
        while (done < wanted) {
            const Sint64 at = file.offset + static_cast<Sint64>(done);
            const Block* block = blockAt(file, at);
            const size_t into = static_cast<size_t>(at - (block ? block->start : 0));
            // Stops on a read error or at the end of the file; bytes copied by earlier rounds
            // still count.
            if (block == nullptr || into >= block->length) {
                break;
            }
            // A request may cross a block border: 10 bytes at 4090 take 6 from the first block and
            // 4 from the next.
            const size_t part = std::min(wanted - done, block->length - into);
            std::memcpy(out + done, block->bytes.data() + into, part);
            done += part;
        }
    }
    // The offset moves by bytes while the result counts whole items: with 10 bytes left, asking
    // for 3 items of 4 moves it by 10 and returns 2.
    file.offset += static_cast<Sint64>(done);
    return done / size;
}

size_t streamWrite(SDL_RWops* /*stream*/, const void* /*data*/, size_t /*size*/, size_t /*count*/) {
    SDL_SetError("the file is open for reading only");
    return 0;
}

// The state must be fetched before the stream is freed, since the stream holds the only pointer to
// it.
int streamClose(SDL_RWops* stream) {
    OpenFile* file = &openFileOf(stream);
    ::close(file->descriptor);
    delete file;
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

Result<SDL_RWops*> FileStream::open(const std::filesystem::path& file, uint64_t maxBytes) {
    uint64_t size = 0;
    // From here on the descriptor belongs to this function, which closes it itself if no stream
    // can be allocated; afterwards streamClose() does so.
    auto opened = FileBytes::openRegular(file, maxBytes, &size);
    if (!opened) {
        return Error{opened.error()};
    }
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        ::close(opened.value());
        return Error{"cannot read " + file.string() + ": out of memory"};
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    auto* state = new OpenFile();
    state->descriptor = opened.value();
    state->size = static_cast<Sint64>(size);
    stream->hidden.unknown.data1 = state;
    stream->size = streamSize;
    stream->seek = streamSeek;
    stream->read = streamRead;
    stream->write = streamWrite;
    stream->close = streamClose;
    return stream;
}

}  // namespace engine
