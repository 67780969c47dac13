#include "engine/log/Log.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/base/PrintableText.h"

namespace engine {

namespace {

// The patterns below use this flag as %*, which makeFormatter binds to LevelNameFlag. In the
// console pattern %^ and %$ enclose the part to colour, here the level name.
constexpr char kLevelFlag = '*';
constexpr const char* kConsolePattern = "[%H:%M:%S.%e] [%^%*%$] %v";
constexpr const char* kFilePattern = "[%Y-%m-%d %H:%M:%S.%e] [%*] %v";

spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Exception:
            return spdlog::level::critical;
    }
    return spdlog::level::err;
}

// The four levels that toSpdlog gives map back to where they came from; other spdlog levels, such
// as trace and debug, read as Info.
LogLevel fromSpdlog(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::warn:
            return LogLevel::Warning;
        case spdlog::level::err:
            return LogLevel::Error;
        case spdlog::level::critical:
            return LogLevel::Exception;
        default:
            return LogLevel::Info;
    }
}

/// Prints the engine's own level names, so that "critical" reads "exception".
class LevelNameFlag : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        std::string_view name = Log::levelName(fromSpdlog(msg.level));
        dest.append(name.data(), name.data() + name.size());
    }
    // A pattern_formatter clones its custom flags when it is cloned itself. This flag has no
    // state, so a new object is a full copy.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelNameFlag>();
    }
};

std::unique_ptr<spdlog::formatter> makeFormatter(const char* pattern) {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag has to be added before set_pattern, which compiles the pattern and looks up custom
    // flags as it does so.
    formatter->add_flag<LevelNameFlag>(kLevelFlag).set_pattern(pattern);
    return formatter;
}

}  // namespace

/// Hands every line to the live captures; its lock also guards their line lists.
class LogCaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Keeps a bare pointer, so a capture must detach before it dies; its destructor does that.
    void attach(LogCapture* capture) {
        std::lock_guard lock(mutex_);
        m_captures.push_back(capture);
    }
    void detach(LogCapture* capture) {
        std::lock_guard lock(mutex_);
        std::erase(m_captures, capture);
    }
    /// Runs reader on the capture's lines while no line can be appended.
    template <class Reader>
    auto read(const LogCapture& capture, Reader reader) {
        std::lock_guard lock(mutex_);
        // The reader must not log: the line would come back to this sink and wait for the mutex
        // already held here.
        return reader(capture.m_lines);
    }
    void clear(LogCapture& capture) {
        std::lock_guard lock(mutex_);
        capture.m_lines.clear();
    }

protected:
    // base_sink calls this with mutex_ held, so locking again would deadlock. The payload is the
    // bare message without time or level name, and it is copied because the view is valid only
    // during the call.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        LogLine line{fromSpdlog(msg.level), std::string(msg.payload.data(), msg.payload.size())};
        for (LogCapture* capture : m_captures) {
            capture->m_lines.push_back(line);
        }
    }
    void flush_() override {}

private:
    std::vector<LogCapture*> m_captures;
};

namespace {

/// The sinks behind the engine log, built on first use so that logging from static
/// initialisers elsewhere is safe.
struct LogSinks {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> file;  // holds at most one file sink
    std::shared_ptr<LogCaptureSink> capture;
    std::shared_ptr<spdlog::logger> logger;

    LogSinks()
        : console(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()),
          file(std::make_shared<spdlog::sinks::dist_sink_mt>()),
          capture(std::make_shared<LogCaptureSink>()) {
        // Only the console gets its formatter here: setFile gives one to each file sink, and the
        // captures store unformatted text.
        console->set_formatter(makeFormatter(kConsolePattern));
        logger = std::make_shared<spdlog::logger>("engine",
                                                  spdlog::sinks_init_list{console, file, capture});
        // The logger lets every level through and leaves filtering to the sinks, which is how
        // setConsoleEnabled can silence the console alone.
        logger->set_level(spdlog::level::trace);
        // A line in the file must survive a crash right after it was written.
        logger->flush_on(spdlog::level::trace);
    }
};

LogSinks& sinks() {
    static LogSinks instance;
    return instance;
}

}  // namespace

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}
void Log::exception(std::string_view text) {
    write(LogLevel::Exception, text);
}

void Log::write(LogLevel level, std::string_view text) {
    // A line may embed outside texts (names from templates, bundles, files) that its writer
    // did not filter: a line with control bytes or broken UTF-8 is made printable whole, so
    // that none reaches a terminal or breaks the file's one line per entry.
    std::string printable;
    if (!PrintableText::isPrintable(text)) {
        printable = PrintableText::oneLine(text);
        text = printable;
    }
    // The string_view overload passes the text through as it is, without format parsing.
    sinks().logger->log(toSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

Status Log::setFile(const std::filesystem::path& file) {
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> fileSink;
    try {
        // Opens the new file before the old one is let go, so after a failure the earlier file
        // stays in use and receives the error line too. An existing file is appended to.
        fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string());
    } catch (const std::exception& failure) {
        std::string message = "cannot open log file " + file.string() + ": " + failure.what();
        error(message);
        return Error{message};
    }
    fileSink->set_formatter(makeFormatter(kFilePattern));
    // Replaces the whole list, which drops an earlier file sink and so closes its file.
    sinks().file->set_sinks({fileSink});
    return Status::success();
}

void Log::closeFile() {
    sinks().file->set_sinks({});
}

void Log::setConsoleEnabled(bool enabled) {
    // No message reaches the level off, so the console prints nothing while the file and the
    // captures still get every line.
    sinks().console->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

std::string_view Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "error";
}

LogCapture::LogCapture() {
    sinks().capture->attach(this);
}

LogCapture::~LogCapture() {
    sinks().capture->detach(this);
}

const std::vector<LogLine>& LogCapture::lines() const {
    return m_lines;
}

bool LogCapture::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

// Counts lines, not occurrences: a line holding the fragment twice counts once, and an empty
// fragment matches every line.
int LogCapture::count(std::string_view fragment) const {
    return sinks().capture->read(*this, [fragment](const std::vector<LogLine>& lines) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
            return line.text.find(fragment) != std::string::npos;
        }));
    });
}

// The texts are copied under the lock, so the result stays valid while other threads go on
// logging.
std::vector<std::string> LogCapture::texts() const {
    return sinks().capture->read(*this, [](const std::vector<LogLine>& lines) {
        std::vector<std::string> result;
        result.reserve(lines.size());
        for (const LogLine& line : lines) {
            result.push_back(line.text);
        }
        return result;
    });
}

// The capture stays attached and goes on collecting from an empty list.
void LogCapture::clear() {
    sinks().capture->clear(*this);
}

}  // namespace engine
