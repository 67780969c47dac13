// Decoding table files and finding records by ID, on fresh readers (the game's own readers
// are single instances that keep their table for the whole run).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/DataCfg.h"
#include "data/TalkDataConfigDB.h"
#include "data/TaskDataConfigDB.h"
#include "data/WireBytes.h"
#include "engine/log/Log.h"

namespace {

// Each local of these types has its own table and index, so nothing decoded in one test is visible
// in the next.
struct FreshTaskDB : TaskDataConfigDB {};
struct FreshTalkDB : TalkDataConfigDB {};

TEST(TableDecode, FindsRecordsByIdInAnyFileOrder) {
    FreshTaskDB db;
    // Stored in the order 3, 1, 2, so position and ID disagree: the record at position 1 has ID 1,
    // and a lookup by ID - 1 would return the wrong one.
    ASSERT_TRUE(db.bytesToConfig(wire::table({wire::task(3, 32, 4, 300), wire::task(1, 8, 2, 100),
                                              wire::task(2, 16, 3, 200)}),
                                 "tasks"));

    ASSERT_TRUE(db.isLoadTable());
    EXPECT_EQ(db.config->items_size(), 3);
    struct Case {
        uint32_t id;
        int targetLevel, number, score;
    };
    for (const Case& c : {Case{1, 8, 2, 100}, Case{2, 16, 3, 200}, Case{3, 32, 4, 300}}) {
        const DataCfg::TaskDataConfig* task = db.GetItemByID(c.id);
        ASSERT_NE(task, nullptr) << c.id;
        EXPECT_EQ(task->id(), c.id);
        EXPECT_EQ(task->targetlevel(), c.targetLevel);
        EXPECT_EQ(task->number(), c.number);
        EXPECT_EQ(task->score(), c.score);
    }
    // The neighbours just outside the stored range, 0 and 4, must give null and not the nearest
    // record.
    EXPECT_EQ(db.GetItemByID(0), nullptr);
    EXPECT_EQ(db.GetItemByID(4), nullptr);
}

TEST(TableDecode, FirstRecordOfADuplicateIdWins) {
    FreshTaskDB db;
    ASSERT_TRUE(db.bytesToConfig(wire::table({wire::task(5, 8, 1, 10), wire::task(5, 64, 9, 90)}),
                                 "tasks"));

    // Both records stay in the list; only the index passes over the second, so the lookup gives
    // target 8 and not 64.
    EXPECT_EQ(db.config->items_size(), 2);
    ASSERT_NE(db.GetItemByID(5), nullptr);
    EXPECT_EQ(db.GetItemByID(5)->targetlevel(), 8);
}

TEST(TableDecode, NegativeNumbersArriveAsTenByteVarints) {
    // A negative value is sign-extended to 64 bits, and a varint byte carries 7 of them: nine
    // bytes hold 63, so a tenth is needed.
    const wire::Bytes negative = wire::varint(2, -5);
    ASSERT_EQ(negative.size(), 11u);  // the tag and ten bytes: not zigzag-encoded
    FreshTaskDB db;
    // The smallest int is written as a subtraction because 2147483648 doesn't fit an int literal
    // before the minus sign is applied.
    ASSERT_TRUE(db.bytesToConfig(wire::table({wire::task(1, -5, -1, -2147483647 - 1)}), "tasks"));

    const DataCfg::TaskDataConfig* task = db.GetItemByID(1);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->targetlevel(), -5);
    EXPECT_EQ(task->number(), -1);
    EXPECT_EQ(task->score(), -2147483647 - 1);
}

TEST(TableDecode, UnknownFieldsAreKeptAsTheExtensionObject) {
    // A newer table file: the record carries fields 9 and 12, the list a field 5.
    const wire::Bytes extra = wire::join({wire::varint(9, 77), wire::text(12, "later")});
    // `extra` goes inside the record's own bytes, while field 5 follows the record and so belongs
    // to the list. The two must turn up in different extension objects.
    const wire::Bytes file =
        wire::join({wire::table({wire::task(1, 8, 2, 100, extra)}), wire::varint(5, 3)});
    FreshTaskDB db;
    ASSERT_TRUE(db.bytesToConfig(file, "tasks"));

    const DataCfg::TaskDataConfig* task = db.GetItemByID(1);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->score(), 100);
    const auto& recordExtras = DataCfg::extensionObject(*task);
    // Unknown fields keep their file order, 9 before 12, and their wire form: a varint stays a
    // number and a length-delimited field stays bytes.
    ASSERT_EQ(recordExtras.field_count(), 2);
    EXPECT_EQ(recordExtras.field(0).number(), 9);
    EXPECT_EQ(recordExtras.field(0).varint(), 77u);
    EXPECT_EQ(recordExtras.field(1).number(), 12);
    EXPECT_EQ(recordExtras.field(1).length_delimited(), "later");
    const auto& tableExtras = DataCfg::extensionObject(*db.config);
    ASSERT_EQ(tableExtras.field_count(), 1);
    EXPECT_EQ(tableExtras.field(0).number(), 5);
}

TEST(TableDecode, EmptyFileIsALoadedTableWithoutRecords) {
    FreshTalkDB db;
    // Zero bytes are a valid encoding of a message with no fields set, so decoding succeeds.
    // isLoadTable is what tells this state from a reader that never loaded, since both return null
    // for every ID.
    ASSERT_TRUE(db.bytesToConfig(wire::Bytes{}, "talk"));

    EXPECT_TRUE(db.isLoadTable());
    ASSERT_NE(db.config, nullptr);
    EXPECT_EQ(db.config->items_size(), 0);
    EXPECT_EQ(db.GetItemByID(1), nullptr);
}

TEST(TableDecode, UnloadedReaderFindsNothing) {
    FreshTalkDB db;
    EXPECT_FALSE(db.isLoadTable());
    EXPECT_EQ(db.config, nullptr);
    // Looking up before any load must cope with the null config.
    EXPECT_EQ(db.GetItemByID(1), nullptr);
}

TEST(TableDecode, TalkLinesKeepTheirText) {
    FreshTalkDB db;
    ASSERT_TRUE(
        db.bytesToConfig(wire::table({wire::talk(1, "加油！"), wire::talk(2, "")}), "talk"));

    ASSERT_NE(db.GetItemByID(1), nullptr);
    EXPECT_EQ(db.GetItemByID(1)->talktxt(), "加油！");
    // A line with empty text is still a record: the lookup gives a pointer to it, not null.
    ASSERT_NE(db.GetItemByID(2), nullptr);
    EXPECT_EQ(db.GetItemByID(2)->talktxt(), "");
}

// ---- malformed files --------------------------------------------------------------------

struct MalformedCase {
    const char* name;
    wire::Bytes bytes;
    // A fragment that the logged error must contain, not the whole line.
    const char* reason;
};

std::vector<MalformedCase> malformedCases() {
    wire::Bytes truncated = wire::table({wire::task(1, 8, 2, 100)});
    // The score of 100 takes two bytes, tag and value, so cutting three also removes the value of
    // the field before it. The record's length prefix now promises more bytes than remain.
    truncated.resize(truncated.size() - 3);
    // Field 1 with wire type 7, which does not exist.
    const wire::Bytes badWireType = {0x0F, 0x01};
    // A record whose length runs past the end of the file.
    const wire::Bytes overlong = {0x0A, 0x40, 0x08, 0x01};
    // In `overlong`, 0x40 promises 64 bytes and two follow. The record without a score is
    // well-formed on the wire and fails only the check for required fields, hence its different
    // reason. In the last case the length is right, but both bytes have the continuation bit set,
    // so the tag inside never ends.
    return {
        {"truncated record", truncated, "not a valid DataCfg.TaskDataConfig_ARRAY"},
        {"unknown wire type", badWireType, "not a valid"},
        {"record longer than the file", overlong, "not a valid"},
        {"record without score",
         wire::table({wire::join({wire::varint(1, 1), wire::varint(2, 8), wire::varint(3, 2)})}),
         "missing required fields: items[0].score"},
        {"text in place of a record", wire::text(1, "\xff\xfe"), "not a valid"},
    };
}

TEST(TableDecode, MalformedFileIsReportedAndLeavesTheReaderUnloaded) {
    for (const MalformedCase& c : malformedCases()) {
        // A new capture and reader for each case, so that the count of exactly one line below
        // belongs to this file alone.
        engine::LogCapture log;
        FreshTaskDB db;

        EXPECT_FALSE(db.bytesToConfig(c.bytes, "Proto_Byte/TaskDataConfig")) << c.name;

        EXPECT_FALSE(db.isLoadTable()) << c.name;
        EXPECT_EQ(db.config, nullptr) << c.name;
        EXPECT_EQ(db.GetItemByID(1), nullptr) << c.name;
        // Must be an ASSERT: the following checks index lines()[0].
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
        EXPECT_TRUE(
            log.contains("deserialize protobuf binary file(Proto_Byte/TaskDataConfig) "
                         "failed when load table !!"))
            << log.lines()[0].text;
        EXPECT_TRUE(log.contains(c.reason)) << c.name << ": " << log.lines()[0].text;
    }
}

TEST(TableDecode, MalformedFileAfterAGoodOneKeepsTheGoodTable) {
    FreshTaskDB db;
    ASSERT_TRUE(db.bytesToConfig(wire::table({wire::task(1, 8, 2, 100)}), "tasks"));
    engine::LogCapture log;

    // A failed decode may touch neither the table nor its index, so the new bytes can't be read
    // straight into the live table.
    EXPECT_FALSE(db.bytesToConfig(wire::Bytes{0x0F, 0x01}, "tasks"));

    EXPECT_TRUE(db.isLoadTable());
    ASSERT_NE(db.GetItemByID(1), nullptr);
    EXPECT_EQ(db.GetItemByID(1)->score(), 100);
}

TEST(TableDecode, ADecodedReplacementTableIsIndexedAfresh) {
    FreshTaskDB db;
    ASSERT_TRUE(db.bytesToConfig(wire::table({wire::task(1, 8, 2, 100), wire::task(2, 16, 3, 200),
                                              wire::task(3, 32, 4, 300)}),
                                 "tasks"));
    // bytesToConfig replaces a loaded table. Here record 3 moves from position 2 to position 0; a
    // leftover index entry would send ID 1 to position 0 and return record 3 under the wrong ID.
    ASSERT_TRUE(db.bytesToConfig(wire::table({wire::task(3, 64, 5, 400)}), "tasks"));

    EXPECT_EQ(db.GetItemByID(1), nullptr);
    EXPECT_EQ(db.GetItemByID(2), nullptr);
    ASSERT_NE(db.GetItemByID(3), nullptr);
    EXPECT_EQ(db.GetItemByID(3)->targetlevel(), 64);
}

}  // namespace
