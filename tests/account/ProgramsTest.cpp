// The account service program and the game's account options, started as a developer does.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

#include "AccountServiceFixture.h"
#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "support/ProgramRun.h"
#include "support/TestApp.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawnp so that the
// child gets this process's environment.
extern char** environ;

namespace {

using kova::sdk::HttpUtil;
using kova::sdk::SDKManager;

/// A program of the build running with its standard output on a pipe.
class RunningProgram {
public:
    /// The longest wait for a line: a service that never answers fails the test in seconds.
    static inline const int kLineWaitMs =
        static_cast<int>(testing_support::patient(std::chrono::seconds(10)).count());

    // Takes the arguments by value because they are extended here and argv points into them. If
    // the pipe cannot be made, both fields keep -1 and line() reports that no line came.
    RunningProgram(const std::string& program, std::vector<std::string> arguments) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe. Its copy of the read end
        // is closed, as only the test reads.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::vector<std::string> start = testing_support::ProgramRun::builtProgramWords(
            std::string(VORNEX_BUILD_DIR) + "/" + program);
        // The words that start the program go in front, so argv[0] names what is run and the
        // caller's arguments follow.
        arguments.insert(arguments.begin(), start.begin(), start.end());
        // These pointers lead into the strings of arguments, so that vector must not change
        // between here and the spawn.
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        // posix_spawnp returns an error number instead of setting errno. The pid is unspecified
        // after a failure, so it is put back to -1 and the destructor has nothing to stop.
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        // The parent's write end has to be closed next: while any copy of it is open, read()
        // cannot report the end of the output after the child has exited.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_output = fds[0];
    }
    // Stops and reaps a child that is still running, for instance when an ASSERT left the test
    // early. After stop() the pid is -1 and this part is skipped, so no process is signalled or
    // awaited twice.
    ~RunningProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) {
            ::close(m_output);
        }
    }
    /// The next line of output without its line break; a text saying so when the output
    /// ended or no line came within kLineWaitMs.
    std::string line() {
        // One deadline covers the whole line, so output that trickles in without a line break
        // cannot extend the wait.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kLineWaitMs);
        while (true) {
            // One read may bring several lines. The rest stays in m_pending and is served by later
            // calls before the pipe is polled again.
            if (const size_t end = m_pending.find('\n'); end != std::string::npos) {
                std::string text = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                return text;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{m_output, POLLIN, 0};
            // A poll result of 0 is a time-out and a negative one an error. Both end the wait with
            // the same text, which then shows up in the caller's failed match.
            if (m_output < 0 || left.count() <= 0 ||
                ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return "[no line within " + std::to_string(kLineWaitMs / 1000) + " s]";
            }
            std::array<char, 512> buffer{};
            const ssize_t got = ::read(m_output, buffer.data(), buffer.size());
            // Zero means that the write end is closed. An unfinished last line stays in m_pending
            // and is not returned.
            if (got <= 0) {
                return "[the output ended]";
            }
            m_pending.append(buffer.data(), static_cast<size_t>(got));
        }
    }
    /// Sends SIGTERM and returns the exit code.
    int stop() {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Marks the child as reaped, so the destructor leaves it alone.
        m_pid = -1;
        // A child killed by the signal has no exit code and gives -1. A result of 0 therefore
        // shows that the program handled SIGTERM and left by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_pending;
};

TEST(AccountServiceProgramTest, ServesOverTlsOnLoopbackAndPrintsCodes) {
    testing_support::TempFolder folder;
    // Port 0 lets the system pick a free port, which is why the address has to be read from the
    // output. The test relies on the order of the lines: certificate, address, then one line for
    // the code sent.
    RunningProgram service("account_service",
                           {"--port", "0", "--cert-dir", (folder.path() / "certs").string()});
    std::smatch match;
    const std::string certificateLine = service.line();
    ASSERT_TRUE(std::regex_match(certificateLine, match, std::regex("certificate: (.+)")))
        << certificateLine;
    const std::string certificate = match[1];
    const std::string addressLine = service.line();
    ASSERT_TRUE(std::regex_match(addressLine, match,
                                 std::regex("listening on (https://127\\.0\\.0\\.1:[0-9]+)")))
        << addressLine;

    // The host and the trusted certificate must both be set before the first request, or the
    // client would not reach this service over TLS.
    ASSERT_TRUE(SDKManager::UseApiHost(match[1]).ok());
    ASSERT_TRUE(HttpUtil::AddTrustedCaFile(certificate).ok());
    struct : kova::sdk::ILoginApplyInterface {
        std::string outcome;
        void OnSuccess(std::string, std::string number) override { outcome = "sent " + number; }
        void OnFail(std::string messagel) override { outcome = messagel; }
    } recorder;
    SDKManager::LoginApply("86", "13800138000", &recorder);
    account_testing::settle();
    EXPECT_EQ(recorder.outcome, "sent 13800138000");
    const std::string codeLine = service.line();
    EXPECT_TRUE(std::regex_match(codeLine, std::regex("SMS code for 86 13800138000: [0-9]{6}")))
        << codeLine;
    // Plain HTTP on the same port is no answer.
    const std::string plain = account_testing::getNow(
        "http" + SDKManager::KOVA_API_HOST().substr(5) + "/v1/phone/verify", {}, "text/plain");
    EXPECT_TRUE(plain.starts_with("the request failed")) << plain;
    EXPECT_EQ(service.stop(), 0);
}

// Runs the game once per row. A refused option must both give a non-zero exit code and name itself
// in the output, so a crash for another reason does not pass.
TEST(AccountOptionsTest, TheGameAcceptsOnlyAnHttpsHostAReadableCaFileAndAPlainTimeOut) {
    testing_support::TempFolder folder;
    const std::string base = "--headless --frames 1 --data-dir " + folder.path().string() + " ";
    const std::string fifo = (folder.path() / "ca.fifo").string();
    // Opening a fifo for reading normally blocks until a writer comes, and none does here. The
    // game has to refuse the file without that wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string arguments;
        const char* message;  // nullptr: the run succeeds
    } cases[] = {
        {"--api-host http://accounts.example.com", "--api-host: "},
        {"--api-host ftp://accounts.example.com", "--api-host: "},
        {"--api-host accounts.example.com", "--api-host: "},
        {"--ca-file /no/such/ca.pem", "--ca-file: "},
        {"--ca-file " + (std::string(VORNEX_BUILD_DIR) + "/CMakeCache.txt"), "--ca-file: "},
        // Neither read for ever nor waited on.
        {"--ca-file /dev/zero", "--ca-file: "},
        {"--ca-file " + fifo, "--ca-file: "},
        {"--ca-file " + folder.path().string(), "--ca-file: "},
        {"--api-host https://accounts.example.com/", nullptr},
        {"--api-timeout 0", "--api-timeout wants"},
        {"--api-timeout 601", "--api-timeout wants"},
        {"--api-timeout 0x5", "--api-timeout wants"},
        {"--api-timeout soon", "--api-timeout wants"},
        {"--api-timeout 2.5", nullptr},
    };
    testing_support::ProgramRun::Options limited;
    // Bounds a run that would hang on the fifo or keep reading /dev/zero.
    limited.secondsLimit = 20;
    for (const auto& c : cases) {
        const auto [exitCode, output] =
            testing_support::ProgramRun::run(base + c.arguments, limited);
        // The accepted rows end by themselves because base asks for a single frame. For the
        // time-out, 2.5 passes while 0, 601 and the hexadecimal 0x5 do not.
        if (c.message == nullptr) {
            EXPECT_EQ(exitCode, 0) << c.arguments << "\n" << output;
            continue;
        }
        EXPECT_NE(exitCode, 0) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << "\n" << output;
    }
}

}  // namespace
