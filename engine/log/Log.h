#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

/// Severity of an engine log line.
enum class LogLevel { Info, Warning, Error, Exception };

/// One line as it was written to the engine log.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// The engine log: every line goes to the console (stderr), to the log file when one is set,
/// and to every live LogCapture. Texts are written verbatim (braces are not format fields),
/// except that a text with control bytes or invalid UTF-8 is written as
/// PrintableText::oneLine() makes it.
class Log {
public:
    /// Writes an informational line.
    static void info(std::string_view text);
    /// Writes a warning line.
    static void warning(std::string_view text);
    /// Writes an error line.
    static void error(std::string_view text);
    /// Writes an exception line (a failure that aborted an operation).
    static void exception(std::string_view text);
    /// Writes a line at the given level.
    static void write(LogLevel level, std::string_view text);

    /// Sends every later line also to this file (appending); replaces an earlier log file.
    /// On failure the previous file stays in use and the reason is logged and returned.
    static Status setFile(const std::filesystem::path& file);
    /// Stops writing to the log file, closing it.
    static void closeFile();
    /// Turns the console output on or off; tests silence it to keep their output readable.
    static void setConsoleEnabled(bool enabled);

    /// The level's name as it appears in the console and the log file.
    static std::string_view levelName(LogLevel level);
};

/// While alive, records every line written to the engine log (nested captures allowed; each sees
/// all lines). Lines are appended under a lock, so other threads may log while a capture reads.
class LogCapture {
public:
    /// Starts recording.
    LogCapture();
    /// Stops recording.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line recorded so far, oldest first.
    const std::vector<LogLine>& lines() const;
    /// Whether any recorded line contains fragment.
    bool contains(std::string_view fragment) const;
    /// How many recorded lines contain fragment.
    int count(std::string_view fragment) const;
    /// The texts of the recorded lines, oldest first.
    std::vector<std::string> texts() const;
    /// Forgets the lines recorded so far; recording goes on.
    void clear();

private:
    friend class LogCaptureSink;
    std::vector<LogLine> m_lines;
};

}  // namespace engine
