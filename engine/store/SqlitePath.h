#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// The name by which SQLite opens one file. SQLite takes paths of at most 512 bytes on Unix,
/// and it resolves links (so a shorter link to the folder does not help). A longer path is
/// reached through an open handle on the file's folder, as /proc/self/fd/N/name, opened through
/// a file system layer that takes that name as given instead of resolving it back into the
/// long path. The handle stays open as long as this object, which must outlive the connection.
class SqlitePath {
public:
    explicit SqlitePath(const std::filesystem::path& file);
    ~SqlitePath();
    SqlitePath(const SqlitePath&) = delete;
    SqlitePath& operator=(const SqlitePath&) = delete;

    /// The name to open, as sqlite3_open_v2 takes it.
    const std::string& name() const { return m_name; }
    /// The file system layer to open it with; nullptr for SQLite's own.
    const char* vfs() const { return m_vfs; }
    /// The name as an SQLite URI ("file:..."), every byte that could be read as URI syntax
    /// escaped, to which query parameters can be added.
    std::string uri() const;
    /// Why the file cannot be reached under a name SQLite takes, or the empty text.
    const std::string& problem() const { return m_problem; }

private:
    void reachThroughFolder(const std::filesystem::path& file, size_t length, size_t limit);

    std::string m_name;
    std::string m_absolute;
    const char* m_vfs = nullptr;
    std::string m_problem;
    int m_folder = -1;
};

}  // namespace engine
