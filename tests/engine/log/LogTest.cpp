/*
 * Checks where log lines go and in what form: to the captures alive at that moment, to the console
 * and to one optional file. The log is reached through static calls and its settings hold for the
 * whole process, so the fixture silences the console before each test and closes the file and
 * restores the console afterwards. Tests set a file, write, and read it back, some while it is
 * still open, which works only if a line is on disk when the write call returns.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;
using engine::LogLine;

/// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    // mkdtemp creates the folder and writes its final name over the X characters, so it needs a
    // string it may change. The path copies the name before that string goes away.
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vornex-log-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    // Some tests still have a log file open in the folder at this point, since the fixture closes
    // it later. POSIX allows deleting an open file.
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Binary mode returns the bytes unchanged, which the search for raw control bytes depends on. A
// file that cannot be opened reads as empty.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setConsoleEnabled(false); }
    // This runs after a failed assertion too, so a broken test does not leave its file or the
    // silence to the next one.
    void TearDown() override {
        Log::closeFile();
        Log::setConsoleEnabled(true);
    }
};

// One line of each level, with texts a formatter or an encoding step would spoil.
const std::vector<LogLine> kLinesOfEveryLevel = {
    {LogLevel::Info, "打开了Page_Game"},
    {LogLevel::Warning, "braces {} {0} and %s stay as written"},
    {LogLevel::Error, "该UI不存在于当前场景:Page_End   func:setData"},
    {LogLevel::Exception, "md5file() fail, error:no such file"},
};

// Uses the general write with a level as data, while the capture test goes through the function
// named for each level.
void writeAll(const std::vector<LogLine>& lines) {
    for (const LogLine& line : lines) {
        Log::write(line.level, line.text);
    }
}

TEST_F(LogTest, CaptureRecordsLevelAndTextVerbatim) {
    LogCapture capture;
    Log::info(kLinesOfEveryLevel[0].text);
    Log::warning(kLinesOfEveryLevel[1].text);
    Log::error(kLinesOfEveryLevel[2].text);
    Log::exception(kLinesOfEveryLevel[3].text);

    // The sizes have to match before the loop indexes the captured lines.
    ASSERT_EQ(capture.lines().size(), kLinesOfEveryLevel.size());
    for (size_t i = 0; i < kLinesOfEveryLevel.size(); ++i) {
        EXPECT_EQ(capture.lines()[i].level, kLinesOfEveryLevel[i].level) << i;
        EXPECT_EQ(capture.lines()[i].text, kLinesOfEveryLevel[i].text) << i;
    }
}

// Outside texts in a line (a sprite name or a component type from a template, a file name)
// never bring control bytes to the terminal or the log file, whoever wrote the line: a line
// with any goes through the printable filter whole. A line that is printable already is
// written as it was given, backslashes included.
TEST_F(LogTest, ControlBytesNeverReachTheConsoleOrTheFile) {
    const TempFolder folder;
    const std::filesystem::path file = folder.path() / "engine.log";
    ASSERT_TRUE(Log::setFile(file).ok());
    // A line feed becomes a space, so a text cannot start a forged line of its own. Backslashes
    // are doubled only in a line that needs the filter: the skins path has an escape byte, while
    // "a\x41" is printable and stays. The bytes C2 9B are valid UTF-8 but encode a control
    // character, so both are escaped. That literal is split because the digits 31 would otherwise
    // join the hex escape.
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"64@obj: components[0]: no image named \"\x1b]0;owned\x07\"",
         "64@obj: components[0]: no image named \"\\x1B]0;owned\\x07\""},
        {"Page_Game: unknown component type \"Foo\n[error] forged line\"",
         "Page_Game: unknown component type \"Foo [error] forged line\""},
        {"cannot read C:\\skins\x1b[2J", "cannot read C:\\\\skins\\x1B[2J"},
        {"bundle \"\xff\xfe\"", "bundle \"\\xFF\\xFE\""},
        {"C1 \xc2\x9b"
         "31m",
         "C1 \\xC2\\x9B31m"},
        {"a\\x41 written as given", "a\\x41 written as given"},
        {"打开了Page_Game", "打开了Page_Game"},
    };
    LogCapture capture;
    for (const auto& c : cases) {
        Log::error(c.text);
    }
    Log::closeFile();
    ASSERT_EQ(capture.lines().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(capture.lines()[i].text, cases[i].written) << i;
    }
    const std::string written = readFile(file);
    // A bare line feed cannot be searched for, as it ends every line in the file. "Foo" followed
    // by one would mean the forged text had been split off.
    for (const char* raw : {"\x1b", "\x07", "\xff", "\xc2\x9b", "Foo\n"}) {
        EXPECT_EQ(written.find(raw), std::string::npos) << "raw bytes in the file";
    }
    EXPECT_NE(written.find("no image named \"\\x1B]0;owned\\x07\""), std::string::npos) << written;
}

TEST_F(LogTest, CaptureSearchesAndClears) {
    LogCapture capture;
    Log::info("---------------------");
    Log::info("退出");
    Log::error("closeUI failed! ==Page_End== not found!");
    Log::info("---------------------");

    EXPECT_TRUE(capture.contains("Page_End"));
    EXPECT_FALSE(capture.contains("Page_Start"));
    EXPECT_EQ(capture.count("---------------------"), 2);
    EXPECT_EQ(capture.count("-"), 2);  // lines are counted, not occurrences
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"---------------------", "退出",
                                                         "closeUI failed! ==Page_End== not found!",
                                                         "---------------------"}));

    // Clearing drops the recorded lines but does not end the capture.
    capture.clear();
    EXPECT_TRUE(capture.lines().empty());
    Log::info("after clear");
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"after clear"});
}

TEST_F(LogTest, NestedCapturesEachSeeTheLinesOfTheirLifetime) {
    LogCapture outer;
    Log::info("before inner");
    {
        // The inner capture neither takes lines away from the outer one nor stops it when it ends.
        LogCapture inner;
        Log::info("during inner");
        EXPECT_EQ(inner.texts(), std::vector<std::string>{"during inner"});
    }
    Log::info("after inner");
    EXPECT_EQ(outer.texts(),
              (std::vector<std::string>{"before inner", "during inner", "after inner"}));
}

TEST_F(LogTest, FileGetsEveryLineWithTheEngineLevelNames) {
    TempFolder folder;
    // The folder "logs" does not exist yet, so setting the file has to create it.
    const auto file = folder.path() / "logs" / "engine.log";
    ASSERT_TRUE(Log::setFile(file).ok());
    writeAll(kLinesOfEveryLevel);

    const std::string content = readFile(file);
    for (const LogLine& line : kLinesOfEveryLevel) {
        // The level name stands in brackets before the text. The line is searched for, not
        // compared whole, so something may come before it.
        const std::string expected =
            "[" + std::string(Log::levelName(line.level)) + "] " + line.text + "\n";
        EXPECT_NE(content.find(expected), std::string::npos) << expected << "\nin\n" << content;
    }
    EXPECT_EQ(content.find("critical"), std::string::npos);
}

TEST_F(LogTest, SettingAnotherFileMovesLaterLinesThere) {
    TempFolder folder;
    ASSERT_TRUE(Log::setFile(folder.path() / "first.log").ok());
    Log::info("to the first file");
    ASSERT_TRUE(Log::setFile(folder.path() / "second.log").ok());
    Log::info("to the second file");
    // Closing ends the file output only. A line written afterwards is no error and reaches neither
    // file.
    Log::closeFile();
    Log::info("to no file");

    const std::string first = readFile(folder.path() / "first.log");
    const std::string second = readFile(folder.path() / "second.log");
    EXPECT_NE(first.find("to the first file"), std::string::npos);
    EXPECT_EQ(first.find("to the second file"), std::string::npos);
    EXPECT_NE(second.find("to the second file"), std::string::npos);
    EXPECT_EQ(second.find("to the first file"), std::string::npos);
    EXPECT_EQ(second.find("to no file"), std::string::npos);
}

TEST_F(LogTest, UnopenableFileIsAnErrorAndTheOldFileStays) {
    TempFolder folder;
    const auto good = folder.path() / "good.log";
    ASSERT_TRUE(Log::setFile(good).ok());
    // A regular file stands where a folder is needed, so opening fails for every user, without
    // relying on permissions.
    std::ofstream(folder.path() / "plain-file") << "not a folder";

    LogCapture capture;
    engine::Status status = Log::setFile(folder.path() / "plain-file" / "engine.log");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("plain-file"), std::string::npos) << status.error();
    // The failure is both returned and logged, so a caller that ignores the status still leaves a
    // trace.
    EXPECT_TRUE(capture.contains("cannot open log file"));

    Log::info("still going to the good file");
    // The old file may be given up only after the new one has opened, or later lines would be
    // lost.
    EXPECT_NE(readFile(good).find("still going to the good file"), std::string::npos);
}

TEST_F(LogTest, ConsoleShowsLinesOnStderrUntilSilenced) {
    Log::setConsoleEnabled(true);
    ::testing::internal::CaptureStderr();
    // The first line is written with the console on and the second with it off, both inside the
    // same stderr capture, so only the switch can explain the difference.
    Log::exception("控制台里的一行");
    Log::setConsoleEnabled(false);
    Log::error("silenced line");
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(printed.find("exception"), std::string::npos) << printed;
    EXPECT_NE(printed.find("控制台里的一行"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("silenced line"), std::string::npos) << printed;
}

}  // namespace
