#include "engine/store/SqlitePath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <sqlite3.h>

namespace engine {

namespace {

/// The longest suffix SQLite appends to a database's name for the files beside it.
constexpr size_t kLongestSuffix = sizeof("-journal") - 1;

// A long path is reached through a handle on its folder, which only Linux's /proc offers.
#if defined(__linux__) && defined(O_PATH)
constexpr const char* kAsGivenVfs = "vornex-as-given";

/// Names are taken as they are: resolving the folder handle's link would give the long path.
int fullPathnameAsGiven(sqlite3_vfs* /*vfs*/, const char* path, int size, char* out) {
    const size_t length = std::strlen(path);
    if (path[0] != '/' || length + 1 > static_cast<size_t>(size)) {
        return SQLITE_CANTOPEN;
    }
    std::memcpy(out, path, length + 1);
    return SQLITE_OK;
}

/// SQLite's own file system layer with fullPathnameAsGiven, registered once for the process
/// (SQLite keeps its layers in a list of its own); nullptr when it cannot be registered.
const char* asGivenVfs() {
    static sqlite3_vfs layer;
    static const bool registered = [] {
        const sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (base == nullptr) {
            return false;
        }
        // Every other method, and the state the base keeps for them in pAppData, is shared.
        layer = *base;
        layer.pNext = nullptr;
        layer.zName = kAsGivenVfs;
        layer.xFullPathname = &fullPathnameAsGiven;
        return sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
    }();
    return registered ? kAsGivenVfs : nullptr;
}
#endif

}  // namespace

SqlitePath::SqlitePath(const std::filesystem::path& file) : m_name(file.string()) {
    if (m_name == ":memory:") {
        return;
    }
    std::error_code failure;
    m_absolute = std::filesystem::absolute(file, failure).string();
    const sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    const size_t limit = base != nullptr ? static_cast<size_t>(base->mxPathname) : 512;
    if (m_absolute.size() + kLongestSuffix < limit) {
        return;
    }
    reachThroughFolder(file, m_absolute.size(), limit);
}

void SqlitePath::reachThroughFolder(const std::filesystem::path& file, size_t length,
                                    size_t limit) {
    const std::string tooLong = "its path is " + std::to_string(length) +
                                " bytes long, more than the " + std::to_string(limit) +
                                " that SQLite takes";
#if defined(__linux__) && defined(O_PATH)
    const std::filesystem::path folder = std::filesystem::path(m_absolute).parent_path();
    m_folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        m_problem = tooLong + ", and its folder cannot be opened: " + std::strerror(errno);
        return;
    }
    m_vfs = asGivenVfs();
    if (m_vfs == nullptr) {
        m_problem = tooLong + ", and no file system layer for a shorter name can be set up";
        return;
    }
    m_name = "/proc/self/fd/" + std::to_string(m_folder) + "/" + file.filename().string();
    m_absolute = m_name;
#else
    static_cast<void>(file);
    m_problem = tooLong;
#endif
}

SqlitePath::~SqlitePath() {
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

std::string SqlitePath::uri() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : m_absolute) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '.' || c == '_' || c == '-') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

}  // namespace engine
