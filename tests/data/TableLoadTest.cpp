// Loading tables from the built-in resources: through the resource loader for the ID-keyed
// readers, and at once for the text-keyed one.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/GameMain.h"
#include "data/DataCfg.h"
#include "data/StringKeyDataReaderBase.h"
#include "data/TaskDataConfigDB.h"
#include "data/WireBytes.h"
#include "engine/log/Log.h"
#include "resources/ResourceLoadManager.h"
#include "support/GameManagers.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;

// A task reader that each test builds for itself instead of using TaskDataConfigDB::Instance(), so
// no loaded table carries over into the next test.
struct FreshTaskDB : TaskDataConfigDB {};

/// Talk lines keyed by their text: a text-keyed reader over a table the game already has.
class TalkByText : public StringKeyDataReaderBase<TalkByText, DataCfg::TalkDataConfig_ARRAY,
                                                  DataCfg::TalkDataConfig> {
public:
    TalkByText() = default;
    // The key is the line's text, which need not be unique. The first record with a text keeps it:
    // with ids 1 and 3 sharing one, the lookup gives id 1.
    void ConvertIDToIndex() override {
        indexItemsBy([](const DataCfg::TalkDataConfig& talk) { return talk.talktxt(); });
    }
    const DataCfg::TalkDataConfig* GetItemByID(const std::string& stringID) const override {
        return itemByKey(stringID);
    }
};

/// Whether the engine log got an error line containing `fragment`.
bool errorLogged(const engine::LogCapture& log, const std::string& fragment) {
    for (const engine::LogLine& line : log.lines()) {
        // The same text at another level does not count, so a failure reported merely as a warning
        // would fail the tests.
        if (line.level == engine::LogLevel::Error &&
            line.text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Two records that differ in every field. Tests look up ID 2 and expect target 16, so getting the
// first record, with target 8, would be noticed.
const wire::Bytes kTasks = wire::table({wire::task(1, 8, 2, 100), wire::task(2, 16, 3, 200)});

// Runs an app over a temporary assets folder with the game's managers brought up. A test writes
// its table file, starts a load, then steps frames to let the answer arrive.
class TableLoad : public ::testing::Test {
protected:
    TableLoad() : m_app(options(m_assets)) {
        loader = testing_support::GameManagers::bringUp(m_app.scene(), {.bundles = false}).loader;
    }

    // The file lands where LoadTable's path points: "Proto_Byte/X" is read from
    // Resources/Proto_Byte/X.bytes.
    void writeTable(const std::string& name, const wire::Bytes& bytes) {
        const fs::path folder = m_assets.path() / "Resources/Proto_Byte";
        fs::create_directories(folder);
        std::ofstream(folder / (name + ".bytes"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void frames(int count) { m_app.frames(count); }

    ResourceLoadManager* loader = nullptr;
    int calls = 0;
    // Callbacks made here share one count, so a test sees how many loads were answered, not which.
    // They hold the fixture by pointer.
    LoadSuccess counted() {
        return [this] { ++calls; };
    }

private:
    // Static because it runs while the fixture is still being built; it takes the folder as an
    // argument.
    static engine::AppOptions options(const testing_support::TempFolder& assets) {
        engine::AppOptions options;
        options.assetsDir = assets.path();
        return options;
    }

    // Must stay above m_app: the app's options need this folder's path, and the folder must
    // outlive the app that reads from it.
    testing_support::TempFolder m_assets;
    testing_support::TestApp m_app;
};

TEST_F(TableLoad, LoadsThroughTheResourceLoaderOnALaterFrame) {
    writeTable("TaskDataConfig", kTasks);
    FreshTaskDB db;

    db.LoadTable("Proto_Byte/TaskDataConfig", counted());

    // The counter goes up with the request itself, before any file is read, so the game already
    // counts this load as pending.
    EXPECT_EQ(GameMain::LoadNum(), 1);
    EXPECT_FALSE(db.isLoadTable());
    EXPECT_EQ(calls, 0);
    frames(3);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(db.isLoadTable());
    EXPECT_EQ(db.config->items_size(), 2);
    ASSERT_NE(db.GetItemByID(2), nullptr);
    EXPECT_EQ(db.GetItemByID(2)->targetlevel(), 16);
    // Lowering the counter is the game flow's business, in its callback.
    EXPECT_EQ(GameMain::LoadNum(), 1);
}

TEST_F(TableLoad, EmptyPathRequestsNothing) {
    FreshTaskDB db;
    engine::LogCapture log;

    db.LoadTable("", counted());
    EXPECT_TRUE(errorLogged(log, "load Table path is empty !!"));
    // Gives a load that was queued in spite of the error time to show itself before the checks.
    frames(3);

    EXPECT_EQ(GameMain::LoadNum(), 0);
    EXPECT_EQ(loader->_mPath, "");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(db.isLoadTable());
}

TEST_F(TableLoad, LoadedReaderIgnoresLaterLoads) {
    writeTable("TaskDataConfig", kTasks);
    FreshTaskDB db;
    db.LoadTable("Proto_Byte/TaskDataConfig", counted());
    frames(3);
    ASSERT_EQ(calls, 1);

    // Ignored without a callback as well: calls stays at 1, so a caller must not wait for an
    // answer from a reader that is already loaded. A real request would have raised the counter to
    // 2 and changed the loader's path.
    db.LoadTable("Proto_Byte/Other", counted());
    frames(3);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GameMain::LoadNum(), 1);
    EXPECT_EQ(loader->_mPath, "Proto_Byte/TaskDataConfig");
}

TEST_F(TableLoad, ALoadAskedForWhileLoadingWaitsForTheFirstAndKeepsItsRecords) {
    writeTable("TaskDataConfig", kTasks);
    FreshTaskDB db;
    // The first caller takes a record as soon as its table is there, as the game page does.
    const DataCfg::TaskDataConfig* taken = nullptr;
    db.LoadTable("Proto_Byte/TaskDataConfig", [&] {
        ++calls;
        taken = db.GetItemByID(2);
    });
    db.LoadTable("Proto_Byte/TaskDataConfig", counted());
    EXPECT_EQ(GameMain::LoadNum(), 2) << "each caller's callback lowers the counter once";
    engine::LogCapture log;
    // Only a request for the path being loaded may join it. This one is refused, its callback is
    // dropped and the counter stays at 2, so three requests give two calls.
    db.LoadTable("Proto_Byte/Other", counted());
    EXPECT_TRUE(errorLogged(log,
                            "load TableProto_Byte/Otherfailed!! the table is already loading from "
                            "Proto_Byte/TaskDataConfig"));
    EXPECT_EQ(GameMain::LoadNum(), 2);

    frames(3);

    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(db.isLoadTable());
    ASSERT_NE(taken, nullptr);
    // Compares addresses, not contents. Parsing the file again for the second caller would replace
    // the table and leave the first caller's pointer dangling.
    EXPECT_EQ(taken, db.GetItemByID(2)) << "the records handed out are still the table's";
    EXPECT_EQ(taken->targetlevel(), 16);
    EXPECT_EQ(db.config->items_size(), 2);
}

// A reader goes with its run's game state; the answer to a load it started may come after it
// is gone, and must then reach nothing, while the next run's reader loads afresh.
TEST_F(TableLoad, ANewRunsReaderLoadsAgainAndTheLoadOfTheGoneOneIsIgnored) {
    writeTable("TaskDataConfig", kTasks);
    auto db = std::make_unique<FreshTaskDB>();
    db->LoadTable("Proto_Byte/TaskDataConfig", counted());
    frames(3);
    ASSERT_TRUE(db->isLoadTable());

    // A new run: a reader of its own, with no table and no load (the new run's loader has not
    // read the file yet either). Its load is still in flight when that run ends too.
    db = std::make_unique<FreshTaskDB>();
    loader->_mdicUIUnderRoot.clear();
    EXPECT_FALSE(db->isLoadTable());
    EXPECT_EQ(db->GetItemByID(1), nullptr);
    db->LoadTable("Proto_Byte/TaskDataConfig", counted());
    // Destroys the reader whose load is pending, before any frame has run. Its replacement has
    // asked for nothing, so after the frames calls is still 1 and the new reader has no table.
    db = std::make_unique<FreshTaskDB>();
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(db->isLoadTable());

    // The abandoned load must not block a new one for the same path: this request is answered and
    // calls goes from 1 to 2.
    db->LoadTable("Proto_Byte/TaskDataConfig", counted());
    frames(3);
    EXPECT_EQ(calls, 2);
    ASSERT_NE(db->GetItemByID(2), nullptr);
}

TEST_F(TableLoad, BadFilesKeepTheGameWaitingWithoutATable) {
    struct Case {
        const char* name;
        bool write;
        wire::Bytes bytes;
        const char* logged;  // engine log error
    };
    const Case cases[] = {
        {"missing file", false, {}, "load TableProto_Byte/Brokenfailed!!"},
        {"malformed file",
         true,
         {0x0A, 0x40, 0x08},
         "deserialize protobuf binary file(Proto_Byte/Broken)"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, and a failed load leaves the counter at 1 because the
        // callback that would lower it never runs. Both counts therefore start again from 0.
        calls = 0;
        GameMain::LoadNum() = 0;
        if (c.write) {
            writeTable("Broken", c.bytes);
        }
        // A new capture for each case, so an error from the previous one cannot satisfy this
        // check.
        engine::LogCapture log;
        FreshTaskDB db;

        db.LoadTable("Proto_Byte/Broken", counted());
        frames(5);

        EXPECT_EQ(calls, 0) << c.name;
        EXPECT_EQ(GameMain::LoadNum(), 1) << c.name;
        EXPECT_FALSE(db.isLoadTable()) << c.name;
        EXPECT_EQ(db.config, nullptr) << c.name;
        EXPECT_TRUE(errorLogged(log, c.logged)) << c.name;
    }
}

TEST_F(TableLoad, TextKeyedReaderLoadsAtOnceWithoutTheCounter) {
    writeTable("TalkByText",
               wire::table({wire::talk(1, "你好"), wire::talk(2, "再见"), wire::talk(3, "你好")}));
    TalkByText db;

    db.LoadTable("Proto_Byte/TalkByText");

    // Checked with no frame in between: this reader has read and indexed its table by the time
    // LoadTable returns.
    ASSERT_TRUE(db.isLoadTable());
    EXPECT_EQ(GameMain::LoadNum(), 0);
    ASSERT_NE(db.GetItemByID("再见"), nullptr);
    EXPECT_EQ(db.GetItemByID("再见")->id(), 2u);
    ASSERT_NE(db.GetItemByID("你好"), nullptr);
    EXPECT_EQ(db.GetItemByID("你好")->id(), 1u);
    EXPECT_EQ(db.GetItemByID("早上好"), nullptr);
}

TEST_F(TableLoad, TextKeyedReaderStaysUnloadedWithoutAGoodFile) {
    writeTable("Broken", {0x0F, 0x01});
    const struct {
        const char* path;
        const char* logged;  // engine log error
    } cases[] = {{"", "load Table path is empty !!"},
                 {"Proto_Byte/Missing", "load TableProto_Byte/Missingfailed!!"},
                 {"Proto_Byte/Broken", "deserialize protobuf binary file(Proto_Byte/Broken)"}};
    for (const auto& c : cases) {
        engine::LogCapture log;
        TalkByText db;
        db.LoadTable(c.path);
        EXPECT_FALSE(db.isLoadTable()) << c.path;
        // A lookup on a reader without a table must answer null, so callers can ask before or
        // after a failed load.
        EXPECT_EQ(db.GetItemByID("你好"), nullptr) << c.path;
        EXPECT_TRUE(errorLogged(log, c.logged)) << c.path;
    }
}

}  // namespace
