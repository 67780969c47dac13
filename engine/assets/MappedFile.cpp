/*
 * Maps a whole regular file read-only and owns the mapping until the object is destroyed or
 * assigned over. map() takes a checked descriptor and the size from FileBytes; moves hand on both
 * pointer and length, so a mapping has one owner to unmap it.
 */
#include "engine/assets/MappedFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "engine/assets/FileBytes.h"

namespace engine {

Result<MappedFile> MappedFile::map(const std::filesystem::path& file, uint64_t maxBytes) {
    uint64_t size = 0;
    // The same checks as a whole read: a pipe or a device is refused before anything maps it.
    auto opened = FileBytes::openRegular(file, maxBytes, &size);
    if (!opened) {
        return Error{opened.error()};
    }
    const int fd = opened.value();
    // mmap() refuses a length of zero, so an empty file gets its own message here.
    if (size == 0) {
        ::close(fd);
        return Error{"cannot read " + file.string() + ": the file is empty"};
    }
    void* data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Kept before close(), which may overwrite errno.
    const int failure = errno;
    // The mapping stays valid once its descriptor is closed.
    ::close(fd);
    if (data == MAP_FAILED) {
        return Error{"cannot map " + file.string() + ": " + std::strerror(failure)};
    }
    return MappedFile(static_cast<const uint8_t*>(data), static_cast<size_t>(size));
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test a self-move would unmap the bytes it is about to keep.
    if (this != &other) {
        unmap();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    unmap();
}

// Null marks that nothing is mapped. m_size is left as it was; move assignment sets it right
// after.
void MappedFile::unmap() {
    if (m_data != nullptr) {
        ::munmap(const_cast<uint8_t*>(m_data), m_size);
        m_data = nullptr;
    }
}

}  // namespace engine
