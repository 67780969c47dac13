#include "engine/store/SettingsStore.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <system_error>
#include <variant>

#include <sqlite3.h>

#include "engine/base/PrintableText.h"
#include "engine/log/Log.h"
#include "engine/store/SqlitePath.h"

namespace engine {

namespace {

// Marks files written by this store, so that a foreign database is refused rather than altered.
constexpr int kApplicationId = 0x564E5853;
constexpr int kFormatVersion = 1;
/// An application id this close to the store's own (in differing bits) is the store's own id
/// damaged, not another program's: ids are chosen at random, so another program's id differs
/// from it in about half of its 32 bits.
constexpr int kMostDamagedIdBits = 2;
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateSchema =
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind TEXT NOT NULL CHECK (kind IN ('int', 'text')),"
    "  value NOT NULL CHECK ((kind = 'int' AND typeof(value) = 'integer')"
    "                     OR (kind = 'text' AND typeof(value) = 'text'))"
    ") WITHOUT ROWID;";

constexpr const char* kKindInt = "int";
constexpr const char* kKindText = "text";

/// Resets a statement when a use of it ends, however the use ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_statement;
};

void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) {
        return {};
    }
    return {text, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

/// Runs a one-row integer query such as a pragma.
Result<int64_t> queryInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(db)};
    }
    int rc = sqlite3_step(statement);
    Result<int64_t> result = rc == SQLITE_ROW ? Result<int64_t>(sqlite3_column_int64(statement, 0))
                                              : Result<int64_t>(Error{sqlite3_errmsg(db)});
    sqlite3_finalize(statement);
    return result;
}

/// Runs a query whose rows are single texts (integrity checks), joining them with "; ".
Result<std::string> queryTexts(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(db)};
    }
    std::string joined;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += columnText(statement, 0);
    }
    Result<std::string> result = rc == SQLITE_DONE ? Result<std::string>(joined)
                                                   : Result<std::string>(Error{sqlite3_errmsg(db)});
    sqlite3_finalize(statement);
    return result;
}

/// Whether the connection's last failure says the file is damaged or is not a database. A
/// schema format number that SQLite does not know (it has known the same four since 2006) is
/// damage to the header as well, though SQLite reports it as a plain error.
bool failedOnDamage(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ||
           (code == SQLITE_ERROR &&
            std::strcmp(sqlite3_errmsg(db), "unsupported file format") == 0);
}

const char* kindOf(const std::filesystem::file_status& status) {
    switch (status.type()) {
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::fifo:
            return "a pipe";
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block:
            return "a device";
        case std::filesystem::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

/// Why the entry at `file` cannot hold a store, or the empty text: a folder, a device, a pipe,
/// or a link to one of them or to nothing. SQLite must never open such an entry: it would wait
/// on a pipe, and beside a device it would make its journal (as /dev/zero-journal).
std::string notAFile(const std::filesystem::path& file) {
    std::error_code failure;
    const std::filesystem::file_status own = std::filesystem::symlink_status(file, failure);
    if (!std::filesystem::exists(own)) {
        return {};
    }
    const std::filesystem::file_status target = std::filesystem::status(file, failure);
    if (std::filesystem::is_regular_file(target)) {
        return {};
    }
    if (!std::filesystem::is_symlink(own)) {
        return std::string("is ") + kindOf(target) + ", not a file";
    }
    const std::string link = std::filesystem::read_symlink(file, failure).string();
    if (!std::filesystem::exists(target)) {
        return "is a link to " + link + ", which does not exist";
    }
    return "is a link to " + link + ", " + kindOf(target) + ", not a file";
}

/// The files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

/// Why an entry SQLite would open beside `file` (a journal, its shared memory) cannot serve,
/// or the empty text: the same entries as for the file itself.
std::string companionNotAFile(const std::filesystem::path& file) {
    for (const char* suffix : kCompanionSuffixes) {
        const std::filesystem::path companion = file.string() + suffix;
        if (const std::string refused = notAFile(companion); !refused.empty()) {
            return "the entry " + companion.string() + " beside it " + refused;
        }
    }
    return {};
}

bool entryExists(const std::filesystem::path& entry) {
    std::error_code failure;
    return std::filesystem::exists(std::filesystem::symlink_status(entry, failure));
}

/// The first free name of file.damaged, file.damaged-2, ... file.damaged-1000; once all of
/// those are taken, a free one of file.damaged- and 16 random hexadecimal digits.
Result<std::filesystem::path> freeAsideName(const std::filesystem::path& file) {
    constexpr int kMostNumberedNames = 1000;
    constexpr int kRandomTries = 16;
    const std::string stem = file.string() + ".damaged";
    for (int n = 1; n <= kMostNumberedNames; ++n) {
        const std::filesystem::path aside = stem + (n == 1 ? "" : "-" + std::to_string(n));
        if (!entryExists(aside)) {
            return aside;
        }
    }
    std::random_device source;
    for (int attempt = 0; attempt < kRandomTries; ++attempt) {
        const uint64_t draw = (static_cast<uint64_t>(source()) << 32) ^ source();
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(draw));
        const std::filesystem::path aside = stem + "-" + digits;
        if (!entryExists(aside)) {
            return aside;
        }
    }
    return Error{"every name for keeping it aside is taken"};
}

/// Renames the entry at `file` (a link or a folder itself, not what it holds) and its
/// journals to a free aside name (see freeAsideName); the new name.
Result<std::filesystem::path> keepAside(const std::filesystem::path& file) {
    Result<std::filesystem::path> name = freeAsideName(file);
    if (!name) {
        return name;
    }
    const std::filesystem::path aside = *name;
    std::error_code failure;
    std::filesystem::rename(file, aside, failure);
    if (failure) {
        return Error{"cannot rename it to " + aside.string() + ": " + failure.message()};
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::filesystem::path companion = file.string() + suffix;
        if (std::filesystem::exists(std::filesystem::symlink_status(companion, failure))) {
            std::filesystem::rename(companion, aside.string() + suffix, failure);
            if (failure) {
                return Error{"cannot rename " + companion.string() + ": " + failure.message()};
            }
        }
    }
    return aside;
}

using StoredValue = std::variant<int, std::string>;

/// Adds the well-formed rows of one scan of the table, in `order`, until the scan ends or
/// meets damage.
void scanRows(sqlite3* db, const char* order, std::map<std::string, StoredValue>& values) {
    const std::string sql =
        std::string("SELECT key, kind, value FROM settings ORDER BY key ") + order;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string key(columnText(statement, 0));
        const std::string_view kind = columnText(statement, 1);
        const int type = sqlite3_column_type(statement, 2);
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            const int64_t number = sqlite3_column_int64(statement, 2);
            if (number >= INT_MIN && number <= INT_MAX) {
                values.emplace(key, static_cast<int>(number));
            }
        } else if (kind == kKindText && type == SQLITE_TEXT) {
            values.emplace(key, std::string(columnText(statement, 2)));
        }
    }
    sqlite3_finalize(statement);
}

/// Every value still readable in the damaged store file `file`, which is only read. A damaged
/// page ends a scan, so the table is read from both ends to get past one.
std::map<std::string, StoredValue> readableValues(const std::filesystem::path& file) {
    std::map<std::string, StoredValue> values;
    std::error_code failure;
    if (!std::filesystem::is_regular_file(std::filesystem::status(file, failure))) {
        return values;
    }
    const SqlitePath path(file);
    if (!path.problem().empty()) {
        return values;
    }
    // Opened as an immutable file, SQLite makes no lock or shared-memory file beside it; only a
    // write-ahead journal kept with it needs a plain read-only connection to be read, and only
    // when the journal is a file (and no other entry beside it is something else).
    const bool journalled = std::filesystem::is_regular_file(
                                std::filesystem::symlink_status(file.string() + "-wal", failure)) &&
                            companionNotAFile(file).empty();
    const std::string uri = path.uri() + (journalled ? "?mode=ro" : "?immutable=1");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path.vfs()) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // A file shorter than its header says is refused as damaged unless the schema may be
        // "written"; on a read-only connection that only lets the pages that are there be read.
        sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        scanRows(db, "ASC", values);
        scanRows(db, "DESC", values);
    }
    sqlite3_close_v2(db);
    return values;
}

}  // namespace

/// The prepared statements of one open store, finalised before the connection closes.
struct SettingsStore::Statements {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;

    ~Statements() {
        for (sqlite3_stmt* statement : {select, upsert, remove, removeAll, begin, commit}) {
            sqlite3_finalize(statement);
        }
    }
};

Result<std::unique_ptr<SettingsStore>> SettingsStore::open(const std::filesystem::path& file) {
    Attempt attempt = attemptOpen(file);
    if (!attempt.store) {
        return Error{attempt.error};
    }
    return std::move(attempt.store);
}

Result<std::unique_ptr<SettingsStore>> SettingsStore::openRecovering(
    const std::filesystem::path& file) {
    Attempt attempt = attemptOpen(file);
    if (attempt.store) {
        return std::move(attempt.store);
    }
    if (!attempt.entryUnusable) {
        return Error{attempt.error};
    }
    Result<std::filesystem::path> aside = keepAside(file);
    if (!aside) {
        return Error{attempt.error + "; it cannot be kept aside: " + aside.error()};
    }
    Attempt fresh = attemptOpen(file);
    if (!fresh.store) {
        return Error{attempt.error + "; it is kept as " + aside->string() +
                     ", but a new store cannot begin: " + fresh.error};
    }
    const size_t carried = fresh.store->carryOver(*aside);
    Log::error(attempt.error + "; kept as " + aside->string() + ", and a new store begins " +
               (carried == 0 ? std::string("empty")
                             : "with the " + std::to_string(carried) +
                                   " values that could still be read from it"));
    return std::move(fresh.store);
}

SettingsStore::Attempt SettingsStore::attemptOpen(const std::filesystem::path& file) {
    Attempt attempt;
    std::error_code failure;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), failure);
        if (failure) {
            attempt.error = "settings store " + file.string() +
                            ": cannot create its folder: " + failure.message();
            return attempt;
        }
    }
    const bool inMemory = file == ":memory:";
    if (const std::string refused = inMemory ? std::string() : notAFile(file); !refused.empty()) {
        attempt.error = "settings store " + file.string() + ": " + refused;
        attempt.entryUnusable = true;
        return attempt;
    }
    // SQLite would wait on a pipe beside the file, or fail on a folder there, at its first write.
    if (const std::string refused = inMemory ? std::string() : companionNotAFile(file);
        !refused.empty()) {
        attempt.error = "settings store " + file.string() + ": " + refused;
        attempt.entryUnusable = true;
        return attempt;
    }
    auto path = std::make_unique<SqlitePath>(file);
    if (!path->problem().empty()) {
        attempt.error = "settings store " + file.string() + ": cannot open: " + path->problem();
        return attempt;
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path->name().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             path->vfs());
    if (rc != SQLITE_OK) {
        std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        attempt.entryUnusable = db != nullptr && failedOnDamage(db);
        sqlite3_close(db);
        attempt.error = "settings store " + file.string() + ": cannot open: " + reason;
        return attempt;
    }
    // The constructor takes the connection, so every early return below closes it.
    std::unique_ptr<SettingsStore> store(new SettingsStore(file, std::move(path), db));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not copy its journal into it (nor
    // then delete the journal): a damaged file is kept aside as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    Status status = store->checkSchema();
    if (status) {
        status = store->prepare();
    }
    if (!status) {
        attempt.error = status.error();
        attempt.entryUnusable = store->m_damageFound;
        return attempt;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    attempt.store = std::move(store);
    return attempt;
}

size_t SettingsStore::carryOver(const std::filesystem::path& aside) {
    const std::map<std::string, StoredValue> values = readableValues(aside);
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value)) {
            setInt(key, *number);
        } else {
            setString(key, std::get<std::string>(value));
        }
    }
    // Made durable at once: they are what is left of the player's settings.
    static_cast<void>(save());
    return values.size();
}

SettingsStore::SettingsStore(std::filesystem::path file, std::unique_ptr<SqlitePath> path,
                             sqlite3* db)
    : m_file(std::move(file)), m_path(std::move(path)), m_db(db) {}

SettingsStore::~SettingsStore() {
    if (m_statements) {
        // save() logs a failure itself, and a destructor has no one to hand it to.
        static_cast<void>(save());
    }
    m_statements.reset();
    // Closing the last connection also checkpoints the journal back into the file. A transaction
    // that failed to commit is rolled back here.
    sqlite3_close_v2(m_db);
}

std::string SettingsStore::describeFailure(std::string_view what) const {
    return "settings store " + m_file.string() + ": " + std::string(what) + ": " +
           PrintableText::oneLine(sqlite3_errmsg(m_db));
}

Status SettingsStore::exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Error{describeFailure(sql)};
    }
    return Status::success();
}

Status SettingsStore::checkSchema() {
    // The first read of the file: a file that is not a database fails here.
    Result<int64_t> applicationId = queryInt(m_db, "PRAGMA application_id");
    if (!applicationId) {
        m_damageFound = failedOnDamage(m_db);
        return Error{"settings store " + m_file.string() + ": " + applicationId.error()};
    }
    Result<int64_t> objects = queryInt(m_db, "SELECT count(*) FROM sqlite_schema");
    if (!objects) {
        m_damageFound = failedOnDamage(m_db);
        return Error{describeFailure("cannot read its tables")};
    }
    if (*applicationId == 0 && *objects == 0) {
        if (Status status = createSchema(); !status) {
            return status;
        }
    } else if (*applicationId != kApplicationId) {
        const int differingBits =
            std::popcount(static_cast<uint32_t>(*applicationId) ^ uint32_t{kApplicationId});
        if (differingBits > kMostDamagedIdBits) {
            return Error{"settings store " + m_file.string() +
                         ": the file is a database of another program"};
        }
        m_damageFound = true;
        return Error{"settings store " + m_file.string() +
                     ": the file is damaged: its application id " + std::to_string(*applicationId) +
                     " is not the store's " + std::to_string(kApplicationId)};
    }

    Result<int64_t> version = queryInt(m_db, "PRAGMA user_version");
    if (!version) {
        m_damageFound = failedOnDamage(m_db);
        return Error{describeFailure("cannot read its format version")};
    }
    if (*version < kFormatVersion) {
        // The store writes its version with its application id, in one transaction: no store
        // of this program ever had a lower one.
        m_damageFound = true;
        return Error{"settings store " + m_file.string() +
                     ": the file is damaged: format version " + std::to_string(*version) +
                     " was never written"};
    }
    if (*version != kFormatVersion) {
        return Error{"settings store " + m_file.string() + ": format version " +
                     std::to_string(*version) + " is not the supported version " +
                     std::to_string(kFormatVersion)};
    }

    // WAL keeps what was committed intact across a crash at any point and lets readers in other
    // processes go on while a frame's transaction is open. FULL makes each commit survive a
    // power cut as well; commits are rare (only frames that wrote something).
    Result<std::string> journal = queryTexts(m_db, "PRAGMA journal_mode = WAL");
    if (!journal) {
        m_damageFound = failedOnDamage(m_db);
        return Error{describeFailure("cannot switch to the write-ahead journal")};
    }
    if (*journal != "wal") {
        Log::warning("settings store " + m_file.string() + ": journal mode is " + *journal +
                     ", not wal");
    }
    if (Status status = exec("PRAGMA synchronous = FULL"); !status) {
        return status;
    }

    return runCheck("PRAGMA quick_check");
}

Status SettingsStore::createSchema() {
    const std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                            " PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kFormatVersion) +
                            "; COMMIT;";
    if (Status status = exec(sql.c_str()); !status) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return Error{describeFailure("cannot create its table")};
    }
    return Status::success();
}

Status SettingsStore::prepare() {
    auto statements = std::make_unique<Statements>();
    struct Entry {
        sqlite3_stmt** slot;
        const char* sql;
    };
    const Entry entries[] = {
        {&statements->select, "SELECT kind, value FROM settings WHERE key = ?1"},
        {&statements->upsert,
         "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&statements->remove, "DELETE FROM settings WHERE key = ?1"},
        {&statements->removeAll, "DELETE FROM settings"},
        // IMMEDIATE takes the write lock up front, so no write inside the frame can meet a
        // busy database half-way through.
        {&statements->begin, "BEGIN IMMEDIATE"},
        {&statements->commit, "COMMIT"},
    };
    for (const Entry& entry : entries) {
        if (sqlite3_prepare_v3(m_db, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.slot,
                               nullptr) != SQLITE_OK) {
            // The file is this store's, of its version, yet its table is missing or wrong.
            m_damageFound = true;
            return Error{describeFailure("the settings table is not usable")};
        }
    }
    m_statements = std::move(statements);
    return Status::success();
}

bool SettingsStore::hasKey(std::string_view key) const {
    sqlite3_stmt* select = m_statements->select;
    StatementUse use(select);
    bindText(select, 1, key);
    int rc = sqlite3_step(select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::error(describeFailure("cannot read key " + std::string(key)));
    }
    return rc == SQLITE_ROW;
}

int SettingsStore::getInt(std::string_view key, int fallback) const {
    sqlite3_stmt* select = m_statements->select;
    StatementUse use(select);
    bindText(select, 1, key);
    int rc = sqlite3_step(select);
    if (rc == SQLITE_DONE) {
        return fallback;
    }
    if (rc != SQLITE_ROW) {
        Log::error(describeFailure("cannot read key " + std::string(key)));
        return fallback;
    }
    if (columnText(select, 0) != kKindInt) {
        return fallback;
    }
    int64_t value = sqlite3_column_int64(select, 1);
    if (value < INT_MIN || value > INT_MAX) {
        Log::warning("settings store " + m_file.string() + ": key " + std::string(key) + " holds " +
                     std::to_string(value) + ", beyond the int range");
        return fallback;
    }
    return static_cast<int>(value);
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    sqlite3_stmt* select = m_statements->select;
    StatementUse use(select);
    bindText(select, 1, key);
    int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW && columnText(select, 0) == kKindText) {
        return std::string(columnText(select, 1));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::error(describeFailure("cannot read key " + std::string(key)));
    }
    return std::string(fallback);
}

void SettingsStore::setInt(std::string_view key, int value) {
    upsert(key, kKindInt,
           [value](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 3, value); });
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    upsert(key, kKindText, [value](sqlite3_stmt* statement) { bindText(statement, 3, value); });
}

void SettingsStore::upsert(std::string_view key, const char* kind,
                           const std::function<void(sqlite3_stmt*)>& bindValue) {
    if (!beginWrite()) {
        return;
    }
    sqlite3_stmt* statement = m_statements->upsert;
    StatementUse use(statement);
    bindText(statement, 1, key);
    bindText(statement, 2, kind);
    bindValue(statement);
    runWrite(statement, "cannot write key " + std::string(key));
}

void SettingsStore::deleteKey(std::string_view key) {
    if (!beginWrite()) {
        return;
    }
    sqlite3_stmt* remove = m_statements->remove;
    StatementUse use(remove);
    bindText(remove, 1, key);
    runWrite(remove, "cannot delete key " + std::string(key));
}

void SettingsStore::deleteAll() {
    if (!beginWrite()) {
        return;
    }
    StatementUse use(m_statements->removeAll);
    runWrite(m_statements->removeAll, "cannot delete all keys");
}

bool SettingsStore::beginWrite() {
    if (m_inTransaction) {
        return true;
    }
    StatementUse use(m_statements->begin);
    if (sqlite3_step(m_statements->begin) != SQLITE_DONE) {
        Log::error(describeFailure("cannot start a write"));
        return false;
    }
    m_inTransaction = true;
    return true;
}

void SettingsStore::runWrite(sqlite3_stmt* statement, const std::string& what) {
    if (sqlite3_step(statement) == SQLITE_DONE) {
        return;
    }
    Log::error(describeFailure(what));
    // Some failures (a full disk, an I/O error) roll the whole transaction back.
    if (sqlite3_get_autocommit(m_db) != 0) {
        m_inTransaction = false;
        Log::error("settings store " + m_file.string() +
                   ": the writes since the last save were lost");
    }
}

Status SettingsStore::save() {
    if (!m_inTransaction) {
        return Status::success();
    }
    StatementUse use(m_statements->commit);
    if (sqlite3_step(m_statements->commit) == SQLITE_DONE) {
        m_inTransaction = false;
        return Status::success();
    }
    std::string message = describeFailure("cannot save");
    if (sqlite3_get_autocommit(m_db) != 0) {
        // The transaction is gone with its writes; later writes start a new one.
        m_inTransaction = false;
        message += " (the writes since the last save were lost)";
    }
    // Otherwise the transaction stays open and the next save tries again.
    Log::error(message);
    return Error{message};
}

Status SettingsStore::checkIntegrity() const {
    return runCheck("PRAGMA integrity_check");
}

Status SettingsStore::runCheck(const char* pragma) const {
    Result<std::string> check = queryTexts(m_db, pragma);
    if (check && *check == "ok") {
        return Status::success();
    }
    if (check) {
        m_damageFound = true;
        // SQLite's report puts a heading and each finding on lines of their own.
        return Error{"settings store " + m_file.string() +
                     ": the file is damaged: " + PrintableText::oneLine(*check)};
    }
    // SQLite reports some damage by failing the check itself rather than by listing it.
    if (failedOnDamage(m_db)) {
        m_damageFound = true;
        return Error{describeFailure("the file is damaged")};
    }
    return Error{describeFailure("cannot check the file")};
}

}  // namespace engine
