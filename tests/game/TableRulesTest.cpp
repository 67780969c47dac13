// The asset build refuses task and talk tables that the game page cannot draw from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

// Writes small text tables into a temporary folder and puts them through the CMake scripts that
// encode and check the game's tables. build() runs the two scripts in order and joins their
// output, and the test compares the verdict and the wording with what the case expects. An empty
// refusal stands for a table that must be accepted.
const std::filesystem::path kTables =
    std::filesystem::path(VORNEX_FIXTURES_DIR) / ".." / ".." / "assets" / "tables";
const std::filesystem::path kSchema =
    std::filesystem::path(VORNEX_FIXTURES_DIR) / ".." / ".." / "src" / "data";

struct TableCase {
    const char* name;
    const char* table;  // TaskDataConfig or TalkDataConfig
    const char* text;
    const char* refusal;  // empty: accepted
};

/// Runs the build's encode and check steps on a table; their output, and whether they passed.
std::pair<bool, std::string> build(const testing_support::TempFolder& folder, const TableCase& c) {
    const std::filesystem::path input = folder.path() / "table.txtpb";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before cmake reads it.
    std::ofstream(input) << c.text;
    const std::filesystem::path output = folder.path() / "table.bytes";
    // cmake needs its -D definitions ahead of -P, so this string goes first in both runs. For
    // TaskDataConfig the message becomes DataCfg.TaskDataConfig_ARRAY.
    const std::string defines = std::string(" -DPROTOC=protoc -DPROTO_DIR=") + kSchema.string() +
                                " -DMESSAGE=DataCfg." + c.table +
                                "_ARRAY -DINPUT=" + input.string() + " -DOUTPUT=" + output.string();
    testing_support::ProgramRun::Options cmake;
    cmake.program = "cmake";
    const testing_support::ProgramRun encode = testing_support::ProgramRun::run(
        defines + " -P " + (kTables / "EncodeTable.cmake").string(), cmake);
    std::string said = encode.output;
    bool passed = encode.exitCode == 0;
    // The check needs the encoded file, so it is skipped when encoding failed.
    if (passed) {
        const testing_support::ProgramRun check = testing_support::ProgramRun::run(
            defines + " -P " + (kTables / "CheckTable.cmake").string(), cmake);
        said += check.output;
        passed = check.exitCode == 0;
    }
    // Holds both ways: an accepted table must leave its file, and a refused one must not, even if
    // it was encoded before the check.
    EXPECT_EQ(passed, std::filesystem::exists(output)) << "a refused table leaves no file";
    return {passed, said};
}

TEST(TableRulesTest, TablesThePageCannotDrawFromAreRefused) {
    const TableCase cases[] = {
        {"three tasks", "TaskDataConfig",
         "items { ID: 1 targetLevel: 4 number: 1 score: 1 }\n"
         "items { ID: 2 targetLevel: 8 number: 1 score: 1 }\n"
         "items { ID: 3 targetLevel: 16 number: 1 score: 1 }\n",
         ""},
        {"two tasks", "TaskDataConfig",
         "items { ID: 1 targetLevel: 4 number: 1 score: 1 }\n"
         "items { ID: 2 targetLevel: 8 number: 1 score: 1 }\n",
         "it holds 2 tasks with IDs from 1 to 2; three are drawn per game"},
        {"an ID that is never drawn", "TaskDataConfig",
         "items { ID: 1 targetLevel: 4 number: 1 score: 1 }\n"
         "items { ID: 2 targetLevel: 8 number: 1 score: 1 }\n"
         "items { ID: 7 targetLevel: 16 number: 1 score: 1 }\n",
         "it holds 2 tasks with IDs from 1 to 3"},
        {"a target twice", "TaskDataConfig",
         "items { ID: 1 targetLevel: 4 number: 1 score: 1 }\n"
         "items { ID: 2 targetLevel: 8 number: 1 score: 1 }\n"
         "items { ID: 3 targetLevel: 4 number: 2 score: 1 }\n",
         "two drawable tasks have the targetLevel 4"},
        {"five lines", "TalkDataConfig",
         "items { ID: 1 talkTxt: \"a\" } items { ID: 2 talkTxt: \"b\" } "
         "items { ID: 3 talkTxt: \"c\" } items { ID: 4 talkTxt: \"d\" } "
         "items { ID: 5 talkTxt: \"e\" }\n",
         ""},
        {"one random line", "TalkDataConfig",
         "items { ID: 1 talkTxt: \"a\" } items { ID: 2 talkTxt: \"b\" } "
         "items { ID: 3 talkTxt: \"c\" } items { ID: 4 talkTxt: \"d\" }\n",
         "at least two more are needed for the random line"},
        {"a gap", "TalkDataConfig",
         "items { ID: 1 talkTxt: \"a\" } items { ID: 2 talkTxt: \"b\" } "
         "items { ID: 3 talkTxt: \"c\" } items { ID: 4 talkTxt: \"d\" } "
         "items { ID: 6 talkTxt: \"e\" }\n",
         "the talk line 5 is missing"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so that the file of an accepted table cannot be taken for the
        // output of a refused one.
        testing_support::TempFolder folder;
        const auto [passed, said] = build(folder, c);
        const std::string refusal = c.refusal;
        EXPECT_EQ(passed, refusal.empty()) << said;
        if (!refusal.empty()) {
            // cmake wraps long messages: compare without the line breaks and indents.
            std::string joined;
            for (char ch : said) {
                if (ch == '\n') {
                    // Spaces before a line break go and the break becomes one space.
                    while (!joined.empty() && joined.back() == ' ')
                        joined.pop_back();
                    joined += ' ';
                } else if (!(ch == ' ' && !joined.empty() && joined.back() == ' ')) {
                    joined += ch;
                }
            }
            EXPECT_NE(joined.find(refusal), std::string::npos) << said;
        }
    }
}

}  // namespace
