#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// What a run of a program left: its exit code and what it wrote, by default standard output
/// and error together, in the order written.
struct ProgramRun {
    /// Which of the program's streams are collected; the others are thrown away.
    enum class Streams { OutputAndErrors, ErrorsOnly };

    /// How the program is started.
    struct Options {
        /// A program on the PATH or a path; empty: the built vornex.
        std::string program;
        /// Variables set for the program alone, as (name, value).
        std::vector<std::pair<std::string, std::string>> environment;
        Streams streams = Streams::OutputAndErrors;
        /// When above 0, the program is stopped after this many seconds: its exit code is
        /// then 124 and the output says so, so that a test fails long before CTest's limit.
        int secondsLimit = 0;
    };

    /// The program's exit code; -1 when it could not be started or did not exit normally.
    int exitCode = -1;
    std::string output;

    /// Runs the built vornex with `arguments` (shell words) and no standard input, and waits
    /// for it.
    static ProgramRun run(const std::string& arguments);
    /// Runs the program of `options` with `arguments` (shell words) and no standard input,
    /// and waits for it.
    static ProgramRun run(const std::string& arguments, const Options& options);

    /// The words that start a program of the build (its path last): natively the path alone;
    /// in a cross build the emulator first, since this machine cannot run it by itself.
    static std::vector<std::string> builtProgramWords(const std::string& path);
    /// The same as shell words, for a command line.
    static std::string builtProgramCommand(const std::string& path);
};

}  // namespace testing_support
