#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePath;

/// Persistent integers and texts by key, kept in one SQLite file.
///
/// Writes are gathered in one open transaction that save() commits, so a frame's writes cost
/// one commit. Committed data survives a crash of the process; writes after the last save()
/// may be lost, but the file is never left damaged. Reads see the unsaved writes.
/// Failures after open() (a full disk, a lost file) log one error line and read as fallbacks.
class SettingsStore {
public:
    /// Opens the store at file, creating missing folders and the file itself. Fails when the file
    /// is not a database, belongs to another program, or cannot be created.
    static Result<std::unique_ptr<SettingsStore>> open(const std::filesystem::path& file);
    /// Opens the store at file as open() does, except that a damaged file, or an entry that is
    /// no file at all (a folder, a pipe, a link to a device or to nothing) at the file or at
    /// one of its journals, does not stop the saving: that entry is kept aside with its
    /// journals, renamed to file + ".damaged" (or ".damaged-2" and so on, never deleted), a new
    /// store begins in its place with every value that can still be read from the damaged
    /// file, and one error line says so. An intact database of another program or of a newer
    /// format version is not moved: that is an error, as with open().
    static Result<std::unique_ptr<SettingsStore>> openRecovering(const std::filesystem::path& file);
    /// Saves what is pending and closes the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Whether key holds a value of either kind.
    bool hasKey(std::string_view key) const;
    /// The integer under key; fallback when the key is absent or holds a text.
    int getInt(std::string_view key, int fallback = 0) const;
    /// The text under key; fallback when the key is absent or holds an integer.
    std::string getString(std::string_view key, std::string_view fallback = "") const;
    /// Stores an integer under key, replacing a value of either kind.
    void setInt(std::string_view key, int value);
    /// Stores a text under key, replacing a value of either kind.
    void setString(std::string_view key, std::string_view value);
    /// Removes key; nothing happens when it is absent.
    void deleteKey(std::string_view key);
    /// Removes every key.
    void deleteAll();
    /// Makes every write so far durable; called at the end of each frame and at quit.
    Status save();

    /// Runs SQLite's full integrity check on the file; the store stays usable.
    Status checkIntegrity() const;
    /// The file this store lives in.
    const std::filesystem::path& file() const { return m_file; }
    /// Whether the store lives in memory only: nothing written to it outlasts the process.
    bool inMemory() const { return m_file == ":memory:"; }

private:
    struct Statements;
    /// What one attempt to open gave: a store, or the error and whether the entry at the path
    /// is itself unusable (damaged, or not a file).
    struct Attempt {
        std::unique_ptr<SettingsStore> store;
        std::string error;
        bool entryUnusable = false;
    };

    static Attempt attemptOpen(const std::filesystem::path& file);
    /// Copies every value still readable in the damaged file `aside` into this store and
    /// returns how many there were.
    size_t carryOver(const std::filesystem::path& aside);

    SettingsStore(std::filesystem::path file, std::unique_ptr<SqlitePath> path, sqlite3* db);
    Status prepare();
    Status checkSchema();
    Status createSchema();
    Status exec(const char* sql);
    std::string describeFailure(std::string_view what) const;
    Status runCheck(const char* pragma) const;
    bool beginWrite();
    void runWrite(sqlite3_stmt* statement, const std::string& what);
    /// Stores a value of `kind` under `key`; `bindValue` binds it as the statement's third
    /// parameter.
    void upsert(std::string_view key, const char* kind,
                const std::function<void(sqlite3_stmt*)>& bindValue);

    std::filesystem::path m_file;
    /// How SQLite reaches m_file; it outlives the connection.
    std::unique_ptr<SqlitePath> m_path;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
    bool m_inTransaction = false;
    /// Set when a check found the file damaged (rather than unreadable for another reason).
    mutable bool m_damageFound = false;
};

}  // namespace engine
