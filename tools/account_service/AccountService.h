#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Result.h"

namespace account_service {

/// A request as the service received it, for tests that check what a client sends.
struct ReceivedRequest {
    std::string method;
    /// Path and query exactly as sent, e.g. "/v1/auth/phone/callback?&code=86&...".
    std::string target;
    std::string contentType;
    std::string body;
    /// Header names in lower case.
    std::map<std::string, std::string> headers;
};

/// An answer the service gives instead of its own on one path, for tests of failures.
struct Fault {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    /// Never answer: hold the request until the fault is cleared or the service stops.
    bool stall = false;
};

/// A small account service over HTTPS on 127.0.0.1: phone verification with SMS codes (which
/// it prints instead of sending), phone login with a token, the profile, the set-up of the
/// names, mining and invitations. Users and tokens live in memory for the service's life.
class AccountService {
public:
    struct Options {
        /// 0 picks a free port.
        int port = 0;
        /// Folder of cert.pem and key.pem; made there when absent. Empty: a new temporary
        /// folder.
        std::filesystem::path certDir;
        /// Receives each line the service reports (the certificate, the address, SMS codes).
        std::function<void(const std::string&)> output;
    };

    AccountService();
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    /// Starts listening on a background thread; an error when the port or the certificate
    /// cannot be had.
    engine::Status start(Options options);
    /// Stops listening and releases stalled requests; waits for the worker threads.
    void stop();

    /// The port listened on, once started.
    int port() const;
    /// "https://127.0.0.1:PORT".
    std::string baseUrl() const;
    /// The certificate the service presents; a client trusts it as an authority.
    std::filesystem::path certificateFile() const;

    /// Answers requests for path with the fault from now on; nullopt restores the service.
    void setFault(const std::string& path, std::optional<Fault> fault);
    /// The last request received on path, if any.
    std::optional<ReceivedRequest> lastRequest(const std::string& path) const;
    /// How many requests a stalling fault holds right now: a test that releases a stall
    /// waits for this first, or a request still on its way would get the normal answer.
    int stalledRequests() const;
    /// The last SMS code sent to the number, if any.
    std::optional<std::string> lastCode(const std::string& countryCode,
                                        const std::string& number) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace account_service
