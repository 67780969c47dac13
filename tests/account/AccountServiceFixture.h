#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "AccountService.h"
#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "engine/log/Log.h"
#include "support/StaticState.h"
#include "support/TestApp.h"
#include "support/engine/Patience.h"

namespace account_testing {

/// The longest wait for the answers of the requests made so far; it only keeps a broken test
/// from waiting for CTest's time-out, so it is far above what a loaded machine takes.
inline std::chrono::milliseconds answerWait() {
    return testing_support::patient(std::chrono::seconds(30));
}

/// Puts the client's trust and time-outs back as the test began: the game's own, with the
/// test's patient time-outs.
inline void resetClient() {
    kova::sdk::HttpUtil::Options() = testing_support::patientHttpOptions();
}

/// Delivers the answers of every request made so far: without a frame loop the test polls
/// the client itself. An error a handler raises reaches the caller; a request that is not
/// answered within answerWait() fails the test instead of waiting for CTest's time-out.
inline void settle() {
    EXPECT_TRUE(kova::sdk::HttpUtil::WaitForAll(answerWait()))
        << kova::sdk::HttpUtil::Pending() << " account requests are not answered";
}

/// Runs `frame` (a step of the game's frame loop, which polls the requests) until every
/// request made so far is answered, for at most answerWait() of real time; false when one is
/// still waiting then.
inline bool stepUntilAnswered(const std::function<void()>& frame) {
    const auto deadline = std::chrono::steady_clock::now() + answerWait();
    while (kova::sdk::HttpUtil::Pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    frame();  // the frame after the answer, as a player sees it
    return kova::sdk::HttpUtil::Pending() == 0;
}

/// GETs url and waits for the reply text.
inline std::string getNow(const std::string& url, const kova::sdk::HeaderList& headers,
                          const std::string& contentType) {
    std::string reply = "<no reply>";
    kova::sdk::HttpUtil::HttpGet(url, headers, contentType,
                                 [&reply](std::string text) { reply = std::move(text); });
    settle();
    return reply;
}

/// POSTs data to url and waits for the reply text; an unsent request raises HttpError.
inline std::string postNow(const std::string& url, const std::string& data,
                           const kova::sdk::HeaderList& headers, const std::string& contentType) {
    std::string reply = "<no reply>";
    kova::sdk::HttpUtil::HttpPost(url, data, headers, contentType,
                                  [&reply](std::string text) { reply = std::move(text); });
    settle();
    return reply;
}

/// The local account service on a free loopback port, trusted by the client, and the engine
/// log captured.
class AccountServiceTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::setConsoleEnabled(false);
        account_service::AccountService::Options options;
        options.certDir = folder.path() / "certs";
        options.output = [this](const std::string& line) {
            std::lock_guard lock(outputMutex);
            output.push_back(line);
        };
        const engine::Status started = service.start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        ASSERT_TRUE(kova::sdk::SDKManager::UseApiHost(service.baseUrl()).ok());
        ASSERT_TRUE(kova::sdk::HttpUtil::AddTrustedCaFile(service.certificateFile()).ok());
    }

    void TearDown() override { service.stop(); }

    /// The SMS code the service printed last for the number, as a player reads it off.
    std::string printedCode(const std::string& number) {
        std::lock_guard lock(outputMutex);
        const std::regex line("SMS code for 86 " + number + ": ([0-9]{6})");
        for (auto it = output.rbegin(); it != output.rend(); ++it) {
            std::smatch match;
            if (std::regex_match(*it, match, line)) {
                return match[1];
            }
        }
        return {};
    }

    testing_support::TempFolder folder;
    account_service::AccountService service;
    engine::LogCapture log;
    std::mutex outputMutex;
    std::vector<std::string> output;
};

}  // namespace account_testing
