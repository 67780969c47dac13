#pragma once

#include <string>

namespace testing_support {

/// What a run of the built vornex program left: its exit code and everything it wrote to
/// standard output and error, in the order written.
struct ProgramRun {
    /// The program's exit code; -1 when it could not be started or did not exit normally.
    int exitCode = -1;
    std::string output;

    /// Runs the program with `arguments` (shell words) and no standard input, and waits for it.
    static ProgramRun run(const std::string& arguments);
};

}  // namespace testing_support
