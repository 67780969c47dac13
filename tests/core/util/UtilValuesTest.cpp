/*
 * Pins what the static Util helpers return: prefixed stored values, MD5 digests, size text, digit
 * checks, id suffixes, random draws and the clock. Many tests are tables of input and expected
 * output run through a loop. The store tests and the seeded random test start a TestApp first,
 * because those helpers reach the settings store and the random source through the running app.
 * With no app the two groups differ: store calls fall back to defaults and log a line, while
 * random draws throw.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/util/Util.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "support/TestApp.h"

namespace {

// ---- stored values --------------------------------------------------------------------------

class UtilStoreTest : public ::testing::Test {
protected:
    testing_support::TestApp test;
    // The store Util writes to, held directly so that tests can see raw keys without the added
    // prefix. It must stay below `test`: members are initialised in declaration order and this
    // reference is obtained through it.
    engine::SettingsStore& store = test.hostGameServices().app().runtime().settings();
};

TEST_F(UtilStoreTest, EveryKeyCarriesThePlayerPrefix) {
    EXPECT_EQ(Util::GetKey("Mark"), "Player00_Mark");
    EXPECT_EQ(Util::GetKey(""), "Player00_");

    // Written through Util but read from the raw store, so "coins" must turn up as
    // "Player00_coins" and under no bare name.
    Util::SetInt("coins", 12);
    Util::SetString("name", "Ada");
    EXPECT_EQ(store.getInt("Player00_coins"), 12);
    EXPECT_EQ(store.getString("Player00_name"), "Ada");
    EXPECT_FALSE(store.hasKey("coins"));
    EXPECT_FALSE(store.hasKey("name"));

    // And the unprefixed keys of the rest of the game are not reached.
    store.setInt("Mark", 99);
    // Util looks for "Player00_Mark", which is still absent, so the 99 stored under the bare name
    // stays invisible and the read gives 0.
    EXPECT_FALSE(Util::HasKey("Mark"));
    EXPECT_EQ(Util::GetInt("Mark"), 0);
}

TEST_F(UtilStoreTest, ValuesRoundTripAndAbsentKeysReadAsDefaults) {
    EXPECT_FALSE(Util::HasKey("k"));
    EXPECT_EQ(Util::GetInt("k"), 0);
    EXPECT_EQ(Util::GetString("k"), "");

    Util::SetInt("k", -7);
    EXPECT_TRUE(Util::HasKey("k"));
    EXPECT_EQ(Util::GetInt("k"), -7);

    Util::SetString("k", "text now");  // replaces the integer
    EXPECT_EQ(Util::GetString("k"), "text now");
    // A key holds one value of one kind. Reading it as the other kind gives that kind's default,
    // neither the earlier -7 nor a conversion of the text.
    EXPECT_EQ(Util::GetInt("k"), 0);

    Util::SetInt("k", 3);  // replaces the text
    EXPECT_EQ(Util::GetInt("k"), 3);
    EXPECT_EQ(Util::GetString("k"), "");

    Util::RemoveData("k");
    EXPECT_FALSE(Util::HasKey("k"));
    Util::RemoveData("k");  // removing what is not there is harmless
    EXPECT_FALSE(Util::HasKey("k"));
}

TEST(UtilStoreWithoutAppTest, ReadsDefaultsAndSaysWhy) {
    // An app still alive here would accept the calls below and nothing would be logged, so the
    // test stops at once if there is one.
    ASSERT_EQ(engine::App::current(), nullptr);
    engine::Log::setConsoleEnabled(false);
    engine::LogCapture capture;

    Util::SetInt("k", 1);
    EXPECT_EQ(Util::GetInt("k"), 0);
    EXPECT_FALSE(Util::HasKey("k"));
    EXPECT_EQ(Util::GetString("k"), "");

    // Four Util calls, four lines: the dropped write is reported as well as the three reads.
    EXPECT_EQ(capture.count("no running application"), 4)
        << ::testing::PrintToString(capture.texts());
}

// ---- digests --------------------------------------------------------------------------------

TEST(UtilDigestTest, StringDigestIsTheMiddleEightBytesInUpperCase) {
    // The middle eight bytes are hex digits 9 to 24 of the 32. For "abc" that drops 90015098 in
    // front and 28e17f72 behind, leaving 3cd24fb0d6963f7d, then put in upper case.
    struct Case {
        const char* text;
        const char* expected;
    };
    // Full digests: "" d41d8cd98f00b204e9800998ecf8427e, abc 900150983cd24fb0d6963f7d28e17f72,
    // "The quick brown fox jumps over the lazy dog" 9e107d9d372bb6826bd81d3542a419d6.
    const Case cases[] = {
        {"abc", "3CD24FB0D6963F7D"},
        {"", "8F00B204E9800998"},
        {"The quick brown fox jumps over the lazy dog", "372BB6826BD81D35"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::MD5String(c.text), c.expected) << '"' << c.text << '"';
    }
    // UTF-8 bytes, not characters: "é" is c3 a9.
    EXPECT_EQ(Util::MD5String("\xc3\xa9").size(), 16u);
    EXPECT_NE(Util::MD5String("\xc3\xa9"), Util::MD5String("e"));
}

TEST(UtilDigestTest, FileDigestIsLowerCaseHexOfTheWholeFile) {
    testing_support::TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    };
    // The three zero bytes must all be hashed: a digest that stopped at the first zero would give
    // the empty file's value instead.
    const Case cases[] = {
        {"abc.txt", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"empty.bin", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"zeros.bin", std::string(3, '\0'), "693e9af84d3dfcc71e640e005bdc5e2e"},
        // More than one read buffer.
        {"big.bin", std::string(200000, 'a'), "561b1994f6baacd6e5eaf4baaa12849f"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = folder.path() / c.name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the digest reads it.
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(Util::MD5File(file.string()), c.expected) << c.name;
        EXPECT_EQ(Util::md5file(file.string()), c.expected) << c.name;
    }
}

TEST(UtilDigestTest, UnreadableFileThrowsWithTheReason) {
    testing_support::TempFolder folder;
    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    // The second path is the folder itself: it exists, so an existence check alone would not catch
    // it.
    const Case cases[] = {
        {folder.path() / "missing.txt", "No such file or directory"},
        {folder.path(), "Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            Util::MD5File(c.file.string());
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // below and fails the test too.
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can match only at the start, so this checks the
            // message's prefix.
            EXPECT_EQ(message.rfind("md5file() fail, error:", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

// ---- text and numbers -----------------------------------------------------------------------

TEST(UtilTextTest, ReadableByteSize) {
    struct Case {
        double size;
        const char* expected;
    };
    // A double, so that products up to 1024 to the sixth are not computed in int. The unit is
    // picked from the unrounded size: 1048575 is below 1 MB, so it is divided by 1024 once and
    // 1023.999 rounds to 1024KB. Halves show the even rule: 2560 is 2.5 and gives 2, 3584 is 3.5
    // and gives 4.
    const double kb = 1024.0;
    const Case cases[] = {
        {0, "0B"},
        {1, "1B"},
        {1023, "1023B"},
        {1023.5, "1024B"},  // rounded after the unit was chosen
        {1024, "1KB"},
        {1536, "2KB"},
        {2560, "2KB"},  // halves go to the even neighbour
        {3584, "4KB"},
        {1048575, "1024KB"},
        {1048576, "1MB"},
        {kb * kb * kb, "1GB"},
        {kb * kb * kb * kb, "1TB"},
        {kb * kb * kb * kb * kb, "1PB"},
        {kb * kb * kb * kb * kb * kb, "1024PB"},  // beyond the last unit: stays in PB
        {kb * kb * kb * kb * kb * kb * 3, "3072PB"},
        {-2048, "-2048B"},  // negative sizes stay in bytes
        {-0.4, "0B"},
        {0.5, "0B"},
        {1.5, "2B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::GetReadableByteSize(c.size), c.expected) << c.size;
    }
}

TEST(UtilTextTest, ReadableByteSizeOfANonNumberIsAnError) {
    engine::Log::setConsoleEnabled(false);
    engine::LogCapture capture;
    EXPECT_EQ(Util::GetReadableByteSize(std::nan("")), "0B");
    EXPECT_EQ(Util::GetReadableByteSize(std::numeric_limits<double>::infinity()), "0B");
    // "0B" is also the answer for a real zero, so only the log tells the two apart; each bad input
    // must leave its line.
    EXPECT_EQ(capture.count("not a finite number"), 2);
}

TEST(UtilTextTest, IsNumberAcceptsOnlyAsciiDigits) {
    struct Case {
        const char* text;
        bool number;
    };
    // Empty text passes because it has no character to reject. The sign, point and space cases
    // show a digit test, not a parse.
    const Case cases[] = {
        {"", true},    {"007", true},  {"1234567890", true}, {"12a", false},
        {"-1", false}, {"1.5", false}, {" 1", false},        {"\xd9\xa3", false},  // Arabic 3
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::IsNumber(c.text), c.number) << '"' << c.text << '"';
    }
}

TEST(UtilTextTest, UidIsThePartAfterTheLastUnderscore) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"a_b_42", "42"}, {"plain", "plain"}, {"ends_", ""}, {"_lead", "lead"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::Uid(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(UtilTextTest, RandomDrawsFromTheAppsSourceWithinBounds) {
    engine::AppOptions options;
    options.seed = 7;
    std::vector<int> first;
    {
        testing_support::TestApp test(options);
        test.hostGameServices();
        // Integer draws exclude the upper bound, so 6 is the largest value from (3, 7), while
        // float draws may equal theirs. Seeing both 3 and 6 shows that the range is not narrower
        // than promised.
        bool sawMin = false;
        bool sawMax = false;
        for (int i = 0; i < 2000; ++i) {
            const int value = Util::Random(3, 7);
            ASSERT_GE(value, 3);
            ASSERT_LT(value, 7);
            sawMin = sawMin || value == 3;
            sawMax = sawMax || value == 6;
            const float real = Util::Random(-1.0f, 1.0f);
            ASSERT_GE(real, -1.0f);
            ASSERT_LE(real, 1.0f);
        }
        EXPECT_TRUE(sawMin && sawMax);
        EXPECT_EQ(Util::Random(5, 5), 5);
        EXPECT_EQ(Util::Random(2.5f, 2.5f), 2.5f);
        // The loop above has moved the source on by thousands of draws. Reseeding puts it back to
        // its start, where a new app with seed 7 begins, so the five draws can be compared.
        test.app().runtime().random().reseed(7);
        for (int i = 0; i < 5; ++i) {
            first.push_back(Util::Random(0, 1000));
        }
    }
    // The same seed gives the same draws: they come from the App's source.
    testing_support::TestApp again(options);
    again.hostGameServices();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Util::Random(0, 1000), first[i]) << i;
    }
}

// A draw from any source but the app's would break the replay of a seeded run, so with no app
// behind the game state a draw is refused as a program error rather than made elsewhere.
TEST(UtilTextTest, RandomWithoutAnAppIsAProgramError) {
    EXPECT_THROW(Util::Random(0, 10), std::logic_error);
    EXPECT_THROW(Util::Random(0.0f, 1.0f), std::logic_error);
}

TEST(UtilTextTest, TimeIsMillisecondsSinceTheEpoch) {
    const int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // Taken between two readings of the same clock. The bounds are inclusive because all three may
    // fall in one millisecond.
    const int64_t now = Util::GetTime();
    const int64_t after = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

}  // namespace
