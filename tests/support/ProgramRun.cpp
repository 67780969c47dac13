/*
 * Runs a program through the shell and collects what it writes and how it ends. The options become
 * one command line of variables, an optional time limit, the program, its arguments and the
 * redirections, which popen starts and this process reads to the end. Values and program words are
 * quoted, but arguments go in as given, so callers quote those themselves.
 */
#include "support/ProgramRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace testing_support {

namespace {

/// `text` as one shell word, whatever it holds.
std::string quoted(const std::string& text) {
    std::string word = "'";
    for (char ch : text) {
        // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
        // quote added and the word reopened: it's becomes 'it'\''s'.
        word += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return word + "'";
}

std::string commandLine(const std::string& arguments, const ProgramRun::Options& options) {
    std::string command;
    for (const auto& [name, value] : options.environment) {
        // The name stays unquoted because the shell would not recognise a quoted one as an
        // assignment.
        command += name + "=" + quoted(value) + " ";
    }
    if (options.secondsLimit > 0) {
        command += "timeout --kill-after=5 " + std::to_string(options.secondsLimit) + " ";
    }
    command += options.program.empty()
                   ? ProgramRun::builtProgramCommand(std::string(VORNEX_BUILD_DIR) + "/vornex")
                   : quoted(options.program);
    command += " " + arguments;
    // The redirections are applied left to right: "2>&1 >/dev/null" sends the errors to the
    // pipe before standard output is thrown away.
    command += options.streams == ProgramRun::Streams::ErrorsOnly ? " 2>&1 >/dev/null" : " 2>&1";
    return command + " </dev/null";
}

}  // namespace

std::vector<std::string> ProgramRun::builtProgramWords(const std::string& path) {
    std::vector<std::string> words;
    // Splitting at whitespace means an empty launcher adds no words and the path stands alone.
    std::istringstream launcher(VORNEX_PROGRAM_LAUNCHER);
    for (std::string word; launcher >> word;) {
        words.push_back(word);
    }
    words.push_back(path);
    return words;
}

std::string ProgramRun::builtProgramCommand(const std::string& path) {
    std::string command;
    for (const std::string& word : builtProgramWords(path)) {
        command += (command.empty() ? "" : " ") + quoted(word);
    }
    return command;
}

ProgramRun ProgramRun::run(const std::string& arguments) {
    return run(arguments, Options{});
}

ProgramRun ProgramRun::run(const std::string& arguments, const Options& options) {
    ProgramRun outcome;
    FILE* pipe = ::popen(commandLine(arguments, options).c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 4096> buffer{};
    size_t got = 0;
    // Reading until end of file comes before pclose, so a program with much output cannot block on
    // a full pipe while this side waits for it.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        outcome.output.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    constexpr int kTimedOut = 124;
    if (options.secondsLimit > 0 && outcome.exitCode == kTimedOut) {
        outcome.output += "\n[stopped after " + std::to_string(options.secondsLimit) + " s]\n";
    }
    return outcome;
}

}  // namespace testing_support
