// What the program loads to reach the title: libraries it needs only later stay unloaded.

#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"
#include "support/TestApp.h"

namespace {

/// Runs the program with the dynamic loader reporting every library it loads.
testing_support::ProgramRun runReportingLibraries(const std::string& arguments) {
    testing_support::ProgramRun::Options options;
    options.environment = {{"LD_DEBUG", "libs"}};
    return testing_support::ProgramRun::run(arguments, options);
}

// Bundles of a normal start are files: libcurl (and the TLS, Kerberos and LDAP libraries it
// pulls in) is for network downloads and the account service only.
TEST(StartLibrariesTest, AStartToTheTitleNeverLoadsLibcurl) {
    testing_support::TempFolder folder;
    const testing_support::ProgramRun run = runReportingLibraries(
        "--headless --timings --seconds 2 --data-dir " + folder.path().string());
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_NE(run.output.find("title shown"), std::string::npos) << "the title was not reached";
    // The loader's report is there at all: the program's own libraries are in it.
    ASSERT_NE(run.output.find("libSDL2"), std::string::npos) << "no loader report";
    EXPECT_EQ(run.output.find("libcurl"), std::string::npos);
}

}  // namespace
