// The program run from outside: a player opens the settings page from the game page,
// registers through the local account service (the code read off the service's output),
// chooses a name and applies a skin.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AccountService.h"
#include "engine/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestApp.h"
#include "support/engine/Patience.h"

namespace {

// Also on a system without a bundle of certificate authorities (ca-certificates not
// installed), where the service's own authority from --ca-file is the only one needed.
class ProgramRegistrationTest : public ::testing::TestWithParam<bool> {};

/// The game's own five-second connect time-out, stretched as the test's waits are: an emulated
/// client on a busy machine takes longer over loading the system's authorities and the handshake.
std::string patientConnectSeconds() {
    return std::to_string(testing_support::patient(std::chrono::seconds(5)).count() / 1000);
}

TEST_P(ProgramRegistrationTest, APlayerRegistersFromTheGamePageAndAppliesASkin) {
    const bool systemBundle = GetParam();
    testing_support::TempFolder folder;
    const std::filesystem::path serviceOutput = folder.path() / "service.out";
    auto sink = std::make_shared<std::ofstream>(serviceOutput);
    account_service::AccountService service;
    account_service::AccountService::Options options;
    options.certDir = folder.path() / "certs";
    options.output = [sink](const std::string& line) { *sink << line << std::endl; };
    ASSERT_TRUE(service.start(options).ok());

    const std::string page = "UIRoot/Page_Setting/Page_Setting(Show)/bg/";
    std::ofstream(folder.path() / "run.txt")
        << "1.0 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Tips/YES\n"
        << "1.5 click UIRoot/Page_Game/Page_Game(Show)/Tran_Begin/Button\n"
        << "2.0 click UIRoot/Page_Game/Page_Game(Show)/Tran_Game/panel/funbutton/btn_task1\n"
        << "2.5 type \"" << page << "Login/region/NumberInputField\" 13800138000\n"
        << "3.0 click " << page << "Login/region/Button\n"
        << "3.2 answers\n"
        << "3.5 smscode " << serviceOutput.string() << " " << page
        << "Login/region/CodeInputField\n"
        << "4.0 click " << page << "Login/region/CodeButton\n"
        << "4.2 answers\n"
        << "4.5 type \"" << page << "Login/setname/NameInputField\" Mei\n"
        << "5.0 click " << page << "Login/setname/NameBtn\n"
        << "5.2 answers\n"
        << "5.5 click " << page << "Scroll View/Viewport/Content/neon\n"
        << "6.0 click " << page << "Btn_exit\n";

    testing_support::ProgramRun::Options run;
    // Only a bound for a stuck run: under the sanitizers on a loaded machine the run itself,
    // the TLS set-up and the service's answers take many times their usual length.
    run.secondsLimit = 100;
    if (!systemBundle) {
        run.environment = {{"SSL_CERT_FILE", (folder.path() / "no-bundle.crt").string()}};
    }
    const auto [exitCode, output] = testing_support::ProgramRun::run(
        "--headless --seconds 6.5 --api-timeout " + patientConnectSeconds() + " --api-host " +
            service.baseUrl() + " --ca-file " + service.certificateFile().string() +
            " --data-dir " + (folder.path() / "data").string() + " --script " +
            (folder.path() / "run.txt").string(),
        run);
    service.stop();
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("Login App Success kova.sdk.LoginResult"), std::string::npos) << output;
    EXPECT_EQ(output.find("script:"), std::string::npos) << "a script step failed:\n" << output;
    EXPECT_NE(output.find("打开了Page_Setting"), std::string::npos) << "the page never opened";
    EXPECT_NE(output.rfind("] Page_Setting"), std::string::npos) << "the page never closed";

    auto store = engine::SettingsStore::open(folder.path() / "data" / "settings.db");
    ASSERT_TRUE(store.ok()) << store.error();
    EXPECT_TRUE(store.value()->hasKey("kovaJWT")) << output;
}

INSTANTIATE_TEST_SUITE_P(SystemBundles, ProgramRegistrationTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "WithSystemBundle"
                                                           : "WithoutSystemBundle");
                         });

}  // namespace
