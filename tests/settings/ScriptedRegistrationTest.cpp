// A scripted headless run as a player makes it: the settings page opens on the registration,
// the player types the number, reads the SMS code off the service, logs in as a new "temp-"
// user, chooses a name, lands on the skin list, marks a skin and leaves with it applied.
// Set VORNEX_SCREENSHOT_DIR to keep the pictures of the run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "account/AnswersVerb.h"
#include "engine/input/InputScript.h"
#include "engine/render/Renderer.h"
#include "settings/RegistrationWorld.h"
#include "settings/SmsCodeVerb.h"

namespace {

const char* const kScript = R"(# registration, then a skin
0.3 shot registration.png
0.5 type "UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/region/NumberInputField" 13800138000
1.0 click UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/region/Button
1.2 answers
1.5 smscode SERVICE_OUTPUT UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/region/CodeInputField
2.0 click UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/region/CodeButton
2.2 answers
2.5 shot name.png
3.0 type "UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/setname/NameInputField" 小美
3.5 click UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/setname/NameBtn
3.7 answers
4.0 click UIRoot/Page_Setting/Page_Setting(Show)/bg/Scroll View/Viewport/Content/neon
4.5 shot skins.png
5.0 click UIRoot/Page_Setting/Page_Setting(Show)/bg/Btn_exit
5.5 quit
)";

class ScriptedRegistrationTest : public RegistrationWorld {
protected:
    /// The game's verbs, and "shot FILE", which keeps a picture of the last frame when
    /// VORNEX_SCREENSHOT_DIR is set.
    engine::InputScript::Verbs verbs() {
        engine::InputScript::Verbs made{SmsCodeVerb::make(), AnswersVerb::make()};
        made.push_back(
            {"shot", [](std::string_view) { return engine::Status{}; },
             [this](engine::Runtime& runtime, const std::string& file) { shot(runtime, file); }});
        return made;
    }

    /// The script, reading the SMS code from the service's output as written to a file.
    std::string script() {
        std::string text = kScript;
        const std::string marker = "SERVICE_OUTPUT";
        text.replace(text.find(marker), marker.size(), outputFile().string());
        return text;
    }

    std::filesystem::path outputFile() { return certs.path() / "service.out"; }

    void shot(engine::Runtime& app, const std::string& file) {
        ++shots;
        const char* folder = std::getenv("VORNEX_SCREENSHOT_DIR");
        if (folder == nullptr) {
            return;
        }
        const engine::Status saved =
            app.stage<engine::Renderer>()->saveScreenshot(std::filesystem::path(folder) / file);
        EXPECT_TRUE(saved.ok()) << saved.error();
    }

    int shots = 0;
};

TEST_F(ScriptedRegistrationTest, ANewPlayerRegistersChoosesANameAndAppliesASkin) {
    // The service prints to a file, as when it runs beside the game in a terminal.
    auto sink = std::make_shared<std::ofstream>(outputFile());
    service.stop();
    account_service::AccountService::Options options;
    options.certDir = certs.path();
    options.output = [sink](const std::string& line) { *sink << line << std::endl; };
    ASSERT_TRUE(service.start(options).ok());
    ASSERT_TRUE(kova::sdk::SDKManager::UseApiHost(service.baseUrl()).ok());

    auto script = engine::InputScript::parse(this->script(), "registration", verbs());
    ASSERT_TRUE(script.ok()) << script.error();
    app->app().runtime().addStage(std::make_unique<engine::InputScript>(std::move(script.value())));
    app->app().runFor(8.0);

    EXPECT_TRUE(app->app().runtime().quitRequested()) << "the script did not run to its end";
    EXPECT_EQ(shots, 3);
    const auto setup = service.lastRequest("/v1/user/setup");
    ASSERT_TRUE(setup.has_value()) << "the name was never sent";
    EXPECT_EQ(setup->body, "name=%E5%B0%8F%E7%BE%8E&username=%E5%B0%8F%E7%BE%8E");
    EXPECT_TRUE(settings().hasKey(Page_Setting::kTokenKey));
    EXPECT_EQ(GameConst::SkinName(), "neon");
    EXPECT_FALSE(UIManager::checkTargetUIActive<Page_Setting>()) << "the page closed on exit";
    EXPECT_FALSE(GameConst::Passed());
}

}  // namespace
