#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "AccountService.h"
#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "engine/log/Log.h"
#include "support/TestApp.h"

namespace account_testing {

/// The local account service on a free loopback port, trusted by the client, with the
/// client's statics reset around each test and the engine log captured.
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

    void TearDown() override {
        service.stop();
        kova::sdk::SDKManager::resetStatics();
        kova::sdk::HttpUtil::resetStatics();
    }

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
