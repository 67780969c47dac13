// What the program loads to reach the title: libraries it needs only later stay unloaded.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/TestApp.h"

namespace {

/// Runs the program with the dynamic loader reporting every library it loads, returning what
/// the run printed.
std::string runReportingLibraries(const std::string& arguments) {
    const std::string command = "LD_DEBUG=libs " + std::string(VORNEX_BUILD_DIR) + "/vornex " +
                                arguments + " 2>&1 </dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    EXPECT_EQ(::pclose(pipe), 0) << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
    return output;
}

// Bundles of a normal start are files: libcurl (and the TLS, Kerberos and LDAP libraries it
// pulls in) is for network downloads and the account service only.
TEST(StartLibrariesTest, AStartToTheTitleNeverLoadsLibcurl) {
    testing_support::TempFolder folder;
    const std::string output = runReportingLibraries(
        "--headless --timings --seconds 2 --data-dir " + folder.path().string());
    ASSERT_NE(output.find("title shown"), std::string::npos) << "the title was not reached";
    // The loader's report is there at all: the program's own libraries are in it.
    ASSERT_NE(output.find("libSDL2"), std::string::npos) << "no loader report";
    EXPECT_EQ(output.find("libcurl"), std::string::npos);
}

}  // namespace
