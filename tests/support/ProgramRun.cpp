#include "support/ProgramRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace testing_support {

ProgramRun ProgramRun::run(const std::string& arguments) {
    const std::string command =
        std::string(VORNEX_BUILD_DIR) + "/vornex " + arguments + " 2>&1 </dev/null";
    ProgramRun outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        outcome.output += buffer.data();
    }
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace testing_support
