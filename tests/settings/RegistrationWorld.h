#pragma once

// The settings page with the local account service running on loopback over TLS, trusted by
// the account client: registration as a player goes through it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "../account/AccountServiceFixture.h"
#include "AccountService.h"
#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "engine/log/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "settings/RegiestKova.h"
#include "settings/SettingsWorld.h"

inline constexpr const char* kNumber = "13800138000";

class RegistrationWorld : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        account_service::AccountService::Options options;
        options.certDir = certs.path();
        options.output = [this](const std::string& line) {
            std::lock_guard lock(outputMutex);
            output.push_back(line);
        };
        const engine::Status started = service.start(options);
        ASSERT_TRUE(started.ok()) << started.error();
        trustService();
        page = openPage();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->regiestKova, nullptr);
    }

    void TearDown() override {
        service.stop();
        SettingsWorld::TearDown();
    }

    /// Points the account client at the service and trusts its certificate.
    void trustService() {
        ASSERT_TRUE(kova::sdk::SDKManager::UseApiHost(service.baseUrl()).ok());
        ASSERT_TRUE(kova::sdk::HttpUtil::AddTrustedCaFile(service.certificateFile()).ok());
    }

    Page_Setting::RegiestKova& flow() { return *page->regiestKova; }

    /// Taps the object and lets the frames run until the account service has answered.
    void clickAndWait(const std::string& path) {
        click(path);
        EXPECT_TRUE(account_testing::stepUntilAnswered([this] { app->frames(1); }))
            << "the account service never answered " << path;
    }

    /// Puts text into a field of the panel as the field itself takes it from the keyboard.
    void fill(const std::string& field, const std::string& text) {
        engine::SceneObject* found = object("bg/Login/" + field);
        ASSERT_NE(found, nullptr) << field;
        found->getComponent<engine::InputField>()->setText(text);
    }

    /// What the panel's message area says: the message line and, below it when it shows
    /// something, the smaller detail line.
    std::string message() {
        std::string said = object("bg/Login/codeError")->getComponent<engine::Text>()->text();
        const std::string more = detail();
        return more.empty() ? said : said + "\n" + more;
    }

    /// The smaller line below the message: the client's own words about a failure.
    std::string detail() {
        return object("bg/Login/codeDetail")->getComponent<engine::Text>()->text();
    }

    /// The SMS code the service printed last for the number, as the player reads it off.
    std::string printedCode(const std::string& number) {
        std::lock_guard lock(outputMutex);
        const std::regex line("SMS code for 86 " + number + ": ([0-9]+)");
        for (auto it = output.rbegin(); it != output.rend(); ++it) {
            std::smatch match;
            if (std::regex_match(*it, match, line)) {
                return match[1];
            }
        }
        return {};
    }

    /// Requests a code for the number and logs in with it.
    void logIn(const std::string& number = kNumber) {
        fill("region/NumberInputField", number);
        clickAndWait("bg/Login/region/Button");
        fill("region/CodeInputField", printedCode(number));
        clickAndWait("bg/Login/region/CodeButton");
    }

    void logInAndName(const std::string& name) {
        logIn();
        ASSERT_TRUE(shown("bg/Login/setname"));
        fill("setname/NameInputField", name);
        clickAndWait("bg/Login/setname/NameBtn");
    }

    std::string storedToken() { return settings().getString(Page_Setting::kTokenKey, "<none>"); }

    static std::string fileText(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    engine::LogCapture log;
    testing_support::TempFolder certs;
    account_service::AccountService service;
    std::mutex outputMutex;
    std::vector<std::string> output;
    Page_Setting* page = nullptr;
};
