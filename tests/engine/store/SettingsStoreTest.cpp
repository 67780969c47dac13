#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/log/Log.h"

namespace {

using engine::SettingsStore;

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vornex-store-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// Runs SQL on a file directly, to build files the store did not write.
void runSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string reason = message != nullptr ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << reason;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::setConsoleEnabled(false); }
    void TearDown() override { engine::Log::setConsoleEnabled(true); }

    std::unique_ptr<SettingsStore> openStore() {
        auto store = SettingsStore::open(m_file);
        EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error());
        return store.ok() ? std::move(store).value() : nullptr;
    }

    TempFolder m_folder;
    // A nested path, so that every test also checks that open() makes the folders.
    std::filesystem::path m_file = m_folder.path() / "user" / "data" / "settings.db";
};

// ---------------------------------------------------------------------------------------------
// Values

using Value = std::variant<int, std::string>;
struct Entry {
    std::string key;
    Value value;
};

const std::vector<Entry> kEntries = {
    {"Mark", 4096},
    {"zero", 0},
    {"negative", -1},
    {"smallest", INT_MIN},
    {"largest", INT_MAX},
    {"music", std::string("music/common/bgm")},
    {"empty text", std::string("")},
    {"skin", std::string("经典皮肤")},
    {"quote", std::string("it's \"quoted\"'); DROP TABLE settings; --")},
    {"键名", std::string("中文的键")},
    {"", std::string("the empty key is a key too")},
};

void expectEntries(const SettingsStore& store) {
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE("key '" + entry.key + "'");
        EXPECT_TRUE(store.hasKey(entry.key));
        if (const int* number = std::get_if<int>(&entry.value)) {
            EXPECT_EQ(store.getInt(entry.key, 12345), *number);
            EXPECT_EQ(store.getString(entry.key, "fallback"), "fallback");
        } else {
            const std::string& text = std::get<std::string>(entry.value);
            EXPECT_EQ(store.getString(entry.key, "fallback"), text);
            EXPECT_EQ(store.getInt(entry.key, 12345), 12345);
        }
    }
}

TEST_F(SettingsStoreTest, ValuesRoundTripBeforeAndAfterReopening) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        for (const Entry& entry : kEntries) {
            if (const int* number = std::get_if<int>(&entry.value)) {
                store->setInt(entry.key, *number);
            } else {
                store->setString(entry.key, std::get<std::string>(entry.value));
            }
        }
        expectEntries(*store);  // unsaved writes are visible to their own store
    }
    auto reopened = openStore();
    ASSERT_TRUE(reopened);
    expectEntries(*reopened);
    EXPECT_TRUE(reopened->checkIntegrity().ok());
}

TEST_F(SettingsStoreTest, AbsentKeysReadAsFallbacks) {
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->hasKey("isFirst"));
    EXPECT_EQ(store->getInt("isFirst"), 0);
    EXPECT_EQ(store->getInt("isFirst", -7), -7);
    EXPECT_EQ(store->getString("kovaJWT"), "");
    EXPECT_EQ(store->getString("kovaJWT", "none"), "none");
}

TEST_F(SettingsStoreTest, WritingTheOtherKindReplacesTheValue) {
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setString("Player00_level", "seven");
    store->setInt("Player00_level", 7);
    EXPECT_EQ(store->getInt("Player00_level", -1), 7);
    EXPECT_EQ(store->getString("Player00_level", "no text"), "no text");

    store->setString("Player00_level", "eight");
    EXPECT_EQ(store->getString("Player00_level"), "eight");
    EXPECT_EQ(store->getInt("Player00_level", -1), -1);
}

TEST_F(SettingsStoreTest, DeletesLastAcrossReopening) {
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setString("c", "three");
        ASSERT_TRUE(store->save().ok());
        store->deleteKey("a");
        store->deleteKey("never written");
        EXPECT_FALSE(store->hasKey("a"));
        EXPECT_TRUE(store->hasKey("b"));
    }
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->hasKey("a"));
        EXPECT_EQ(store->getInt("b"), 2);
        store->deleteAll();
        EXPECT_FALSE(store->hasKey("b"));
        EXPECT_FALSE(store->hasKey("c"));
    }
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->hasKey("b"));
    EXPECT_FALSE(store->hasKey("c"));
}

TEST_F(SettingsStoreTest, OtherConnectionsSeeWritesOnlyOnceSaved) {
    auto writer = openStore();
    auto reader = openStore();
    ASSERT_TRUE(writer && reader);

    writer->setInt("Mark", 2048);
    writer->setString("music", "bgm");
    EXPECT_FALSE(reader->hasKey("Mark"));

    ASSERT_TRUE(writer->save().ok());
    EXPECT_EQ(reader->getInt("Mark"), 2048);
    EXPECT_EQ(reader->getString("music"), "bgm");
    EXPECT_TRUE(writer->save().ok());  // nothing pending: still fine
}

// ---------------------------------------------------------------------------------------------
// A process that dies

struct Death {
    const char* name;
    int unsavedWrites;  // enough of them spill the open transaction into the journal
    std::function<void()> die;
    std::function<bool(int status)> diedThatWay;
};

void PrintTo(const Death& c, std::ostream* out) {
    *out << c.name;
}

constexpr int kExitCode = 42;

class SettingsStoreDeathTest : public SettingsStoreTest,
                               public ::testing::WithParamInterface<Death> {};

TEST_P(SettingsStoreDeathTest, SavedValuesSurviveAndTheFileStaysIntact) {
    const Death& death = GetParam();
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = SettingsStore::open(m_file);
        if (!store) {
            ::_exit(3);
        }
        (*store)->setInt("Mark", 1024);
        (*store)->setString("skin", "已保存");
        (*store)->setString("doomed", "deleted before the crash");
        if (!(*store)->save().ok()) {
            ::_exit(4);
        }
        (*store)->deleteKey("doomed");
        (*store)->setInt("Mark", 2048);
        (*store)->setString("skin", "没保存");
        const std::string filler(1000, 'x');
        for (int i = 0; i < death.unsavedWrites; ++i) {
            (*store)->setString("unsaved" + std::to_string(i), filler);
        }
        death.die();
        ::_exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(death.diedThatWay(status)) << "child ended with status " << status;

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("Mark"), 1024);
    EXPECT_EQ(store->getString("skin"), "已保存");
    EXPECT_EQ(store->getString("doomed"), "deleted before the crash");
    EXPECT_FALSE(store->hasKey("unsaved0"));
    EXPECT_TRUE(store->checkIntegrity().ok()) << store->checkIntegrity().error();
}

bool signalled(int status, int signal) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, SettingsStoreDeathTest,
    ::testing::Values(
        Death{"exit", 3, [] { ::_exit(kExitCode); },
              [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == kExitCode; }},
        Death{"abort", 3, [] { std::abort(); },
              [](int status) { return signalled(status, SIGABRT); }},
        Death{"kill", 3, [] { ::raise(SIGKILL); },
              [](int status) { return signalled(status, SIGKILL); }},
        // Several megabytes of unsaved writes overflow SQLite's page cache into the journal.
        Death{"killWithSpilledWrites", 6000, [] { ::raise(SIGKILL); },
              [](int status) { return signalled(status, SIGKILL); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Files that are not a store

struct BadFile {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;
    const char* errorFragment;
};

void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

class SettingsStoreBadFileTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<BadFile> {};

TEST_P(SettingsStoreBadFileTest, OpenFailsWithAClearError) {
    const BadFile& bad = GetParam();
    std::filesystem::create_directories(m_file.parent_path());
    bad.make(m_file);
    ASSERT_FALSE(HasFatalFailure());

    auto store = SettingsStore::open(m_file);
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().find(bad.errorFragment), std::string::npos) << store.error();
    // SQLite's own reports span lines; the store's error is one line for the log and stderr.
    EXPECT_EQ(store.error().find_first_of("\n\r"), std::string::npos) << store.error();
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A store with enough keys to fill several pages, closed so that all of it is in the main file.
void makeFullStore(const std::filesystem::path& file) {
    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store.ok());
    for (int i = 0; i < 200; ++i) {
        (*store)->setString("key" + std::to_string(i), std::string(100, 'v'));
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, SettingsStoreBadFileTest,
    ::testing::Values(
        BadFile{"garbage",
                [](const auto& file) {
                    std::string bytes;
                    for (int i = 0; i < 300; ++i) {
                        bytes += "garbage ";
                    }
                    writeBytes(file, bytes);
                },
                "not a database"},
        BadFile{"foreignDatabase",
                [](const auto& file) {
                    runSql(file,
                           "CREATE TABLE settings (key TEXT, value TEXT);"
                           "INSERT INTO settings VALUES ('a', 'b');");
                },
                "another program"},
        BadFile{"newerFormat",
                [](const auto& file) {
                    makeFullStore(file);
                    runSql(file, "PRAGMA user_version = 2;");
                },
                "format version 2"},
        BadFile{"damagedPages",
                [](const auto& file) {
                    makeFullStore(file);
                    // Scribble over the second page, where the table's rows begin.
                    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
                    out.seekp(4096 + 16);
                    out << std::string(2000, '\xA5');
                },
                "damaged"},
        BadFile{"wrongFreelistCount",
                [](const auto& file) {
                    makeFullStore(file);
                    // The header's count of free pages (bytes 36 to 39) lies;
                    // SQLite's report of it begins with a line of its own.
                    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
                    out.seekp(36);
                    out << std::string("\0\0\0\5", 4);
                },
                "the file is damaged: *** in database main *** Main freelist"},
        BadFile{"folder", [](const auto& file) { std::filesystem::create_directory(file); },
                "is a folder"},
        BadFile{"parentIsAFile",
                [](const auto& file) {
                    std::filesystem::remove_all(file.parent_path());
                    writeBytes(file.parent_path(), "a file where a folder should be");
                },
                "cannot create its folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// Intact files that are not this version's store stay where they are, even when opening
// would set a damaged file aside.
TEST_F(SettingsStoreTest, IntactFilesOfOthersAreNotSetAside) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"another program's", "CREATE TABLE scores (name TEXT);"},
        {"a newer version's", nullptr},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_file.parent_path());
        std::filesystem::create_directories(m_file.parent_path());
        if (c.sql != nullptr) {
            runSql(m_file, c.sql);
        } else {
            makeFullStore(m_file);
            runSql(m_file, "PRAGMA user_version = 2;");
        }
        const auto size = std::filesystem::file_size(m_file);
        EXPECT_FALSE(SettingsStore::openRecovering(m_file).ok()) << c.name;
        EXPECT_EQ(std::filesystem::file_size(m_file), size) << c.name;
        EXPECT_FALSE(std::filesystem::exists(m_file.string() + ".damaged")) << c.name;
    }
}

TEST_F(SettingsStoreTest, ForeignDatabaseIsLeftUntouched) {
    std::filesystem::create_directories(m_file.parent_path());
    runSql(m_file, "CREATE TABLE scores (name TEXT);");
    ASSERT_FALSE(SettingsStore::open(m_file).ok());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(name) FROM sqlite_schema", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "scores");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Damaged stores found at start: kept aside, and a new store begins with what can be read

namespace {

namespace fs = std::filesystem;

/// A closed store holding "Mark" and a few pages of filler, all of it in the main file.
void writeStoreWithMark(const fs::path& file) {
    auto store = SettingsStore::open(file);
    ASSERT_TRUE(store.ok()) << store.error();
    (*store)->setInt("Mark", 900);
    for (int i = 0; i < 100; ++i) {
        (*store)->setString("key" + std::to_string(i), std::string(100, 'v'));
    }
}

/// Sets byte `at` of the file header to `value`.
void patchByte(const fs::path& file, std::streamoff at, unsigned char value) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(at);
    out.put(static_cast<char>(value));
}

unsigned char byteAt(const fs::path& file, std::streamoff at) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(at);
    return static_cast<unsigned char>(in.get());
}

struct Damage {
    const char* name;
    std::function<void(const fs::path& file)> make;
    /// The best score the new store begins with: carried over, or absent (-1).
    int carriedMark;
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

const Damage kDamages[] = {
    {"applicationIdBitFlipped",
     [](const fs::path& file) {
         writeStoreWithMark(file);
         // The application id is bytes 68 to 71 of the header, big-endian.
         patchByte(file, 71, byteAt(file, 71) ^ 0x04);
     },
     900},
    {"formatVersionZero",
     [](const fs::path& file) {
         writeStoreWithMark(file);
         runSql(file, "PRAGMA user_version = 0;");
     },
     900},
    {"schemaFormatFF",
     [](const fs::path& file) {
         writeStoreWithMark(file);
         // The schema format number, bytes 44 to 47: SQLite knows 1 to 4.
         patchByte(file, 47, 0xFF);
     },
     -1},
    {"folderAtWal",
     [](const fs::path& file) {
         writeStoreWithMark(file);
         fs::create_directory(file.string() + "-wal");
     },
     900},
    {"everyAsideNameTaken",
     [](const fs::path& file) {
         std::ofstream(file, std::ios::binary) << std::string(5000, '~');
         std::ofstream(file.string() + ".damaged") << "taken";
         for (int n = 2; n <= 1000; ++n) {
             std::ofstream(file.string() + ".damaged-" + std::to_string(n)) << "taken";
         }
     },
     -1},
};

/// The entries beside `file` whose names begin with its own and that were not there before.
std::vector<fs::path> newEntriesBeside(const fs::path& file, const std::vector<fs::path>& before) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path() != file &&
            entry.path().filename().string().starts_with(file.filename().string() + ".damaged") &&
            std::find(before.begin(), before.end(), entry.path()) == before.end()) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path());
    }
    return entries;
}

/// A folder path of about 600 characters below `base`, longer than SQLite takes by itself.
fs::path longFolderBelow(const fs::path& base) {
    fs::path folder = base;
    while (folder.string().size() < 600) {
        folder /= std::string(60, 'l');
    }
    return folder;
}

class SettingsStoreRecoveryTest : public SettingsStoreTest,
                                  public ::testing::WithParamInterface<std::tuple<Damage, bool>> {
protected:
    void SetUp() override {
        SettingsStoreTest::SetUp();
        if (std::get<1>(GetParam())) {
            m_file = longFolderBelow(m_folder.path()) / "settings.db";
        }
        fs::create_directories(m_file.parent_path());
    }
};

/// Makes the damage at `file`. Made in a short folder and moved there: the test's own SQLite
/// connections cannot open a long path.
void makeDamage(const Damage& damage, const fs::path& file, const fs::path& workshop) {
    fs::create_directories(workshop);
    damage.make(workshop / file.filename());
    for (const auto& entry : fs::directory_iterator(workshop)) {
        fs::rename(entry.path(), file.parent_path() / entry.path().filename());
    }
    fs::remove(workshop);
}

TEST_P(SettingsStoreRecoveryTest, TheDamagedStoreIsKeptAsideAndANewOneSaves) {
    const Damage& damage = std::get<0>(GetParam());
    makeDamage(damage, m_file, m_folder.path() / "workshop");
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<fs::path> before = entriesOf(m_file.parent_path());
    const auto size = fs::file_size(m_file);

    engine::LogCapture log;
    {
        auto store = SettingsStore::openRecovering(m_file);
        ASSERT_TRUE(store.ok()) << store.error();
        EXPECT_EQ((*store)->getInt("Mark", -1), damage.carriedMark);
        (*store)->setInt("Mark", 1200);
    }
    const std::vector<fs::path> aside = newEntriesBeside(m_file, before);
    ASSERT_FALSE(aside.empty()) << "nothing was kept aside";
    const fs::path& kept = *std::min_element(aside.begin(), aside.end());
    EXPECT_EQ(fs::file_size(kept), size) << kept;
    ASSERT_EQ(log.count("settings store"), 1) << testing::PrintToString(log.texts());
    EXPECT_TRUE(log.contains("kept as " + kept.string())) << testing::PrintToString(log.texts());

    auto reopened = SettingsStore::open(m_file);
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_EQ((*reopened)->getInt("Mark", -1), 1200);
}

INSTANTIATE_TEST_SUITE_P(Damages, SettingsStoreRecoveryTest,
                         ::testing::Combine(::testing::ValuesIn(kDamages), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "InALongPath" : "");
                         });

TEST_F(SettingsStoreTest, AStoreInAFolderPathOf600CharactersKeepsItsValues) {
    m_file = longFolderBelow(m_folder.path()) / "settings.db";
    {
        auto store = openStore();
        ASSERT_NE(store, nullptr);
        store->setInt("Mark", 2048);
    }
    auto store = openStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Mark"), 2048);
    EXPECT_TRUE(store->checkIntegrity().ok());
}

}  // namespace
