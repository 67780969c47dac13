// The settings file found damaged at start: it is kept aside, and the game saves again.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "support/engine/EngineTestApp.h"

namespace {

namespace fs = std::filesystem;

/// A closed store holding "Mark" (sorted first), 300 filler texts over several pages, and
/// "zz.music" (sorted last).
void writeFullStore(const fs::path& file) {
    // The local store is destroyed on return, which is what closes the file before a caller cuts
    // or overwrites its bytes.
    auto store = engine::SettingsStore::open(file);
    ASSERT_TRUE(store.ok()) << store.error();
    (*store)->setInt("Mark", 900);
    // Keys run from key1000 to key1299, all with four digits, so text order matches number order,
    // and by byte value they fall between "Mark" and "zz.music". The values alone take 30,000
    // bytes, more than seven pages of 4096.
    for (int i = 0; i < 300; ++i) {
        (*store)->setString("key" + std::to_string(1000 + i), std::string(100, 'v'));
    }
    (*store)->setString("zz.music", "music/common/bgm");
}

std::string readAll(const fs::path& file) {
    // Reads raw bytes, whitespace included. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void scribble(const fs::path& file, std::streamoff at, size_t count) {
    // Opening for both input and output keeps the existing bytes; output alone would empty the
    // file first.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(at);
    out << std::string(count, '\xA5');
}

struct Damage {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    /// Leaves a damaged entry at `file`.
    std::function<void(const fs::path& file)> make;
    /// Values that can still be read from it and so must reach the new store.
    std::map<std::string, int> carriedInts;
    // Both maps are a minimum: the test looks up the listed keys and does not check that others
    // are absent.
    std::map<std::string, std::string> carriedTexts;
};

// GoogleTest finds this overload through the namespace of Damage; without it, a failure would
// print the struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

const Damage kDamages[] = {
    {"truncated",
     [](const fs::path& file) {
         writeFullStore(file);
         fs::resize_file(file, fs::file_size(file) / 2);
     },
     {{"Mark", 900}},
     {}},
    {"damagedMiddlePage",
     [](const fs::path& file) {
         writeFullStore(file);
         // A leaf somewhere in the middle of the table: both ends still read.
         const auto size = static_cast<std::streamoff>(fs::file_size(file));
         // Integer division rounds down to a page start: 40960 bytes are 10 pages, so writing
         // begins at 5 * 4096 + 8 = 20488 and ends at 23488, before the next page at 24576.
         scribble(file, (size / 4096 / 2) * 4096 + 8, 3000);
     },
     {{"Mark", 900}},
     {{"zz.music", "music/common/bgm"}}},
    {"random",
     [](const fs::path& file) {
         std::string bytes;
         // The fixed seed gives the same bytes on every run. Unsigned arithmetic wraps at 32 bits:
         // the first step yields 3554416254, whose top byte is 211.
         uint32_t state = 12345;
         for (int i = 0; i < 9000; ++i) {
             state = state * 1103515245u + 12345u;
             bytes += static_cast<char>(state >> 24);
         }
         std::ofstream(file, std::ios::binary) << bytes;
     },
     {},
     {}},
    {"folder",
     [](const fs::path& file) {
         fs::create_directory(file);
         std::ofstream(file / "inside.txt") << "kept";
     },
     {},
     {}},
    {"linkToDevZero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, {}, {}},
    {"fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, {}, {}},
    {"danglingLink",
     [](const fs::path& file) { fs::create_symlink(file.parent_path() / "gone.db", file); },
     {},
     {}},
};

/// What stands at `file`, to check that the damaged entry is kept as it was.
std::string describeEntry(const fs::path& file) {
    // Looks at the entry itself. Following links would report the target of /dev/zero, and nothing
    // at all for a dangling link.
    const fs::file_status status = fs::symlink_status(file);
    if (fs::is_symlink(status)) {
        return "link to " + fs::read_symlink(file).string();
    }
    if (fs::is_directory(status)) {
        return "folder holding " + readAll(file / "inside.txt");
    }
    // Must come before the read below, since opening a fifo for reading blocks until a writer
    // appears.
    if (fs::is_fifo(status)) {
        return "fifo";
    }
    return "file of " + std::to_string(fs::file_size(file)) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(readAll(file)));
}

class DamagedSettingsTest : public ::testing::TestWithParam<Damage> {
protected:
    // Each call starts an App on the same folder, so a second call acts as a restart on the files
    // the first one left.
    std::unique_ptr<engine::App> start() {
        engine::AppOptions options;
        options.headless = true;
        options.dataDir = folder.path();
        return std::make_unique<engine::App>(options);
    }

    // Must stay declared before the path below, whose initializer uses it.
    testing_support::TempFolder folder;
    // Where App keeps the store below a data folder.
    fs::path file = folder.path() / "settings.db";
};

TEST_P(DamagedSettingsTest, TheFileIsKeptAsideAndTheNextStartReadsWhatWasSaved) {
    engine::Log::setConsoleEnabled(false);
    const Damage& damage = GetParam();
    damage.make(file);
    // A failed ASSERT inside make only leaves the function it stands in, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = describeEntry(file);
    const fs::path aside = file.string() + ".damaged";

    {
        // The block ends the first App before the second starts, and gives each start a log
        // capture of its own.
        engine::LogCapture log;
        auto app = start();
        EXPECT_EQ(log.count("settings store"), 1) << testing::PrintToString(log.texts());
        EXPECT_TRUE(log.contains("kept as " + aside.string()))
            << testing::PrintToString(log.texts());
        // Checks the link itself, because a plain exists call would be false for a dangling link
        // that was kept correctly.
        ASSERT_TRUE(fs::exists(fs::symlink_status(aside))) << "the damaged entry was not kept";
        EXPECT_EQ(describeEntry(aside), before);
        for (const auto& [key, value] : damage.carriedInts) {
            // The fallbacks differ from the expected values, so a lost key cannot pass as a
            // carried one.
            EXPECT_EQ(app->runtime().settings().getInt(key, -1), value) << key;
        }
        for (const auto& [key, value] : damage.carriedTexts) {
            EXPECT_EQ(app->runtime().settings().getString(key, "absent"), value) << key;
        }
        // Differs from the carried 900, so the second start can only read 1200 if this write was
        // saved.
        app->runtime().settings().setInt("Mark", 1200);
    }

    engine::LogCapture log;
    auto next = start();
    EXPECT_EQ(log.count("settings store"), 0) << testing::PrintToString(log.texts());
    EXPECT_EQ(next->runtime().settings().getInt("Mark"), 1200);
    EXPECT_EQ(describeEntry(aside), before) << "the damaged entry changed on the next start";
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSettingsTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedSettingsAsideTest, AnEarlierDamagedFileIsNotReplaced) {
    engine::Log::setConsoleEnabled(false);
    testing_support::TempFolder folder;
    const fs::path file = folder.path() / "settings.db";
    // Opening the stream empties the file, so the second round overwrites whatever the first App
    // left there with new damage.
    for (const char* bytes : {"first damage", "second damage"}) {
        std::ofstream(file, std::ios::binary) << std::string(100, '~') << bytes;
        engine::AppOptions options;
        options.dataDir = folder.path();
        engine::App app(options);
    }
    EXPECT_EQ(readAll(file.string() + ".damaged"), std::string(100, '~') + "first damage");
    EXPECT_EQ(readAll(file.string() + ".damaged-2"), std::string(100, '~') + "second damage");
}

}  // namespace

TEST(DamagedSettingsAsideTest, TheJournalsOfADamagedFileMoveWithIt) {
    engine::Log::setConsoleEnabled(false);
    testing_support::TempFolder folder;
    const fs::path file = folder.path() / "settings.db";
    std::ofstream(file, std::ios::binary) << std::string(5000, '~');
    // Left beside the new store, a journal of the old file would be replayed into it.
    std::ofstream(file.string() + "-wal", std::ios::binary) << "the old file's journal";
    {
        engine::AppOptions options;
        options.dataDir = folder.path();
        engine::App app(options);
        app.runtime().settings().setInt("Mark", 64);
    }
    // SQLite names this journal by adding "-wal" to the database's name, so the suffix follows
    // ".damaged" and the pair still matches.
    EXPECT_EQ(readAll(file.string() + ".damaged-wal"), "the old file's journal");
    auto store = engine::SettingsStore::open(file);
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_EQ((*store)->getInt("Mark"), 64);
}
