// The tables the build encodes into the built-in resources hold what the game page relies on:
// tasks numbered 1 to N with one target value each, talk lines numbered without gaps with the
// three fixed lines and enough random ones that a new one can always be drawn.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/DataCfg.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> builtTable(const std::string& name) {
    const fs::path file = fs::path(VORNEX_BUILD_DIR) / "Resources/Proto_Byte" / (name + ".bytes");
    std::ifstream stream(file, std::ios::binary);
    EXPECT_TRUE(stream) << file << " is missing: build the target vornex_tables";
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TEST(ShippedTables, TasksAreNumberedOneToNWithDistinctTargets) {
    // Through the game's own reader, as the game flow fills it.
    TaskDataConfigDB& db = TaskDataConfigDB::Instance();
    ASSERT_TRUE(db.bytesToConfig(builtTable("TaskDataConfig"), "TaskDataConfig"));
    const int count = db.config->items_size();
    ASSERT_GE(count, 8);
    std::set<int> targets;
    for (int id = 1; id <= count; ++id) {
        const DataCfg::TaskDataConfig* task = db.GetItemByID(static_cast<uint32_t>(id));
        ASSERT_NE(task, nullptr) << "task " << id;
        EXPECT_TRUE(targets.insert(task->targetlevel()).second)
            << "task " << id << " repeats target " << task->targetlevel();
        // A target the board can make: a power of two from 4 to 4096.
        const int target = task->targetlevel();
        EXPECT_TRUE(target >= 4 && target <= 4096 && (target & (target - 1)) == 0)
            << "task " << id << " target " << target;
        EXPECT_GT(task->number(), 0) << "task " << id;
        EXPECT_GT(task->score(), 0) << "task " << id;
    }
}

TEST(ShippedTables, TalkLinesCoverTheFixedAndRandomIds) {
    TalkDataConfigDB& db = TalkDataConfigDB::Instance();
    ASSERT_TRUE(db.bytesToConfig(builtTable("TalkDataConfig"), "TalkDataConfig"));
    const int count = db.config->items_size();
    ASSERT_GE(count, 3 + 8);
    for (int id = 1; id <= count; ++id) {
        const DataCfg::TalkDataConfig* talk = db.GetItemByID(static_cast<uint32_t>(id));
        ASSERT_NE(talk, nullptr) << "talk line " << id;
        EXPECT_FALSE(talk->talktxt().empty()) << "talk line " << id;
    }
}

}  // namespace
