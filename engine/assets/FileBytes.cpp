/*
 * Reads and writes whole files through POSIX descriptors and turns failures into error texts that
 * name the file or folder. read() relies on openRegular() to refuse what is not a regular file or
 * is too large, then reads until the end. writeWhole() looks at what the name stands for and
 * chooses between writeAtomically(), which replaces the file by a rename, and write(), which
 * writes in place. FileDescriptor owns the open descriptors, so an early return closes them.
 */
#include "engine/assets/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

namespace {

/// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    // Takes ownership of `fd`; a negative one, from a failed open(), is allowed and is not closed.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    /// Hands the descriptor over to the caller, who closes it.
    int release() {
        // Forgotten here, so that the destructor does not close a number that is now the caller's.
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    bool isOpen() const { return m_fd >= 0; }
    /// Closes now and tells whether the last buffered write reached the file.
    bool close() {
        // Forgotten even if closing fails, because the number may already belong to another open
        // file and must not be closed again.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string lastError() {
    return std::strerror(errno);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// write() may take only a part: of 100 bytes, 60 written leave `data` 60 further on and 40 to go.
// On failure errno is left as write() set it, for lastError().
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

Result<int> FileBytes::openRegular(const std::filesystem::path& file, uint64_t maxBytes,
                                   uint64_t* size) {
    // Non-blocking, so that opening a pipe with no writer fails below instead of waiting.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        return Error{"cannot open " + file.string() + ": " + lastError()};
    }
    struct stat status {};
    // Asks the descriptor, not the name, so that the file checked is the one that will be read
    // even if the name is given to another file meanwhile.
    if (::fstat(fd.get(), &status) != 0) {
        return Error{"cannot read " + file.string() + ": " + lastError()};
    }
    if (!S_ISREG(status.st_mode)) {
        return Error{"cannot read " + file.string() + ": it is " + kindOf(status.st_mode)};
    }
    const uint64_t bytes = static_cast<uint64_t>(status.st_size);
    if (bytes > maxBytes) {
        return Error{"cannot read " + file.string() + ": it holds " + std::to_string(bytes) +
                     " bytes, more than the " + std::to_string(maxBytes) + " allowed"};
    }
    if (size != nullptr) {
        *size = bytes;
    }
    return fd.release();
}

Result<std::vector<uint8_t>> FileBytes::read(const std::filesystem::path& file, uint64_t maxBytes) {
    uint64_t size = 0;
    auto opened = openRegular(file, maxBytes, &size);
    if (!opened) {
        return Error{opened.error()};
    }
    FileDescriptor fd(opened.value());
    // Within the limit already, since openRegular() refuses a larger size.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t filled = 0;
    while (true) {
        // Also true at once for a file that reports size 0, which is therefore still read. For 10
        // bytes and a limit of 100000, the buffer grows by 65536 to 65546, the next read finds the
        // end, and the last resize cuts it back to 10.
        if (filled == bytes.size()) {
            // The file may have grown since fstat: read on in steps, within the limit.
            if (bytes.size() >= maxBytes) {
                // One byte more tells a file of exactly `maxBytes`, which is accepted, from a
                // longer one, without growing the buffer.
                uint8_t probe = 0;
                const ssize_t more = ::read(fd.get(), &probe, 1);
                if (more > 0) {
                    return Error{"cannot read " + file.string() + ": it holds more than the " +
                                 std::to_string(maxBytes) + " bytes allowed"};
                }
                break;
            }
            const uint64_t room = maxBytes - bytes.size();
            bytes.resize(bytes.size() + static_cast<size_t>(std::min<uint64_t>(room, 64 * 1024)));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{"cannot read " + file.string() + ": " + lastError()};
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

Status FileBytes::syncFolder(const std::filesystem::path& folder) {
    // A bare name such as "save.dat" has an empty parent path, which means the current folder.
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    FileDescriptor fd(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen() || ::fsync(fd.get()) != 0) {
        return Error{"cannot flush the folder " + target.string() + ": " + lastError()};
    }
    return {};
}

Status FileBytes::write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // close() is part of the check because a write error may be reported only then. The error text
    // is made before the destructor runs, so errno is still that of the failed step.
    if (!fd.isOpen() || !writeAll(fd.get(), bytes.data(), bytes.size()) || !fd.close()) {
        return Error{"cannot write " + file.string() + ": " + lastError()};
    }
    return {};
}

Status FileBytes::writeWhole(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code failure;
    // Looks at the link itself, not at what it names. A link to a missing file thus counts as
    // existing, fails the regular-file test below and is written through by write(), which creates
    // the file it names.
    const std::filesystem::file_status own = std::filesystem::symlink_status(file, failure);
    if (!std::filesystem::exists(own)) {
        return writeAtomically(file, bytes);
    }
    if (!std::filesystem::is_regular_file(std::filesystem::status(file, failure))) {
        return write(file, bytes);
    }
    // Through a link, the file it names is replaced and the link stays.
    const std::filesystem::path target =
        std::filesystem::is_symlink(own) ? std::filesystem::canonical(file, failure) : file;
    return writeAtomically(failure ? file : target, bytes);
}

Status FileBytes::writeAtomically(const std::filesystem::path& file,
                                  const std::vector<uint8_t>& bytes) {
    // Beside the file because a rename works only within one file system, and with the process id
    // so that two processes do not write to the same temporary: process 42 writes "a.dat" through
    // "a.dat.part-42".
    const std::filesystem::path temporary = file.string() + ".part-" + std::to_string(::getpid());
    const std::filesystem::path folder = file.parent_path();
    // `reason` is already a text when this runs, so removing the temporary cannot change the errno
    // it came from.
    auto failed = [&](const std::string& reason) -> Status {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Error{"cannot write " + file.string() + ": " + reason};
    };
    {
        FileDescriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd.isOpen()) {
            return failed(lastError());
        }
        if (!writeAll(fd.get(), bytes.data(), bytes.size())) {
            return failed(lastError());
        }
        // The contents reach the disk before the name points at them.
        if (::fsync(fd.get()) != 0) {
            return failed(lastError());
        }
        if (!fd.close()) {
            return failed(lastError());
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        return failed(failure.message());
    }
    // The rename itself is durable only once the folder is flushed.
    if (auto synced = syncFolder(folder); !synced) {
        // Not through failed(): the rename has succeeded, so no temporary is left to remove and
        // the name already holds the new contents.
        return Error{"cannot write " + file.string() + ": " + synced.error()};
    }
    return {};
}

}  // namespace engine
