/*
 * Drives a template-built login panel with clicks and typed text in a headless app, and judges it
 * by the log and by the requests the account service received. SetUp registers the component type,
 * loads the template and puts a clone in the scene; click then presses a widget by path and steps
 * frames until the service has answered. The tests keep the order the panel needs: ask for a code,
 * type it, log in, fetch the profile.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "AccountServiceFixture.h"
#include "account/AccountRequestStage.h"
#include "account/SDKTest.h"
#include "engine/assets/TemplateLoader.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventDispatcher.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The developer template in a headless app, driven by clicks and typing like a developer.
class SDKTestComponentTest : public account_testing::AccountServiceTest {
protected:
    void SetUp() override {
        AccountServiceTest::SetUp();
        // As the program does at start-up: the account answers arrive at a frame's start.
        app.app().runtime().addStage(std::make_unique<kova::sdk::AccountRequestStage>());
        // The loader is handed this type table, so SDKTest must be in it before the template is
        // loaded.
        kova::sdk::SDKTest::registerType(app.app().runtime().componentTypes());
        auto loaded = engine::TemplateLoader::load(
            "devui/SDKTest", readFile(VORNEX_FIXTURES_DIR "/../../assets/devui/SDKTest.json"),
            app.app().runtime().componentTypes(), [](std::string_view) { return nullptr; });
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        app.scene().createObject("EventSystem").addComponent<engine::EventDispatcher>();
        app.scene().addRoot(loaded.value()->clone());
        app.frames(2);
    }

    // The ASSERT leaves only this helper, so after a failed click the calling test still runs on.
    void click(const std::string& path) {
        const engine::Status clicked = input().click(path);
        ASSERT_TRUE(clicked.ok()) << clicked.error();
        app.frames(2);
        EXPECT_TRUE(account_testing::stepUntilAnswered([this] { app.frames(1); }))
            << "the account service never answered";
    }

    engine::Input& input() { return *app.app().runtime().stage<engine::Input>(); }

    testing_support::TestApp app;
};

TEST_F(SDKTestComponentTest, RequestsACodeLogsInWithTheTypedCodeAndFetchesTheProfile) {
    click("SDKTest/Btn_LoginApply");
    // The number is logged by its last four digits only.
    EXPECT_TRUE(log.contains("SDKTest LoginApply sent a code to 86 *******8000"));
    EXPECT_FALSE(log.contains("13800138000"));
    const std::string code = printedCode(kova::sdk::SDKTest::kTestNumber);
    ASSERT_FALSE(code.empty());

    click("SDKTest/CodeInputField");
    input().typeText(code);
    app.frames(2);
    click("SDKTest/Btn_OnLogin");
    EXPECT_TRUE(log.contains("SDKTest OnLogin succeeded: user temp-")) << log.texts().back();

    click("SDKTest/Btn_FetchMe");
    EXPECT_TRUE(log.contains("SDKTest FetchMe: user temp-"));
    auto me = service.lastRequest("/v1/user/me");
    ASSERT_TRUE(me);
    // Drops the seven characters of the scheme and its space; substr throws if the header value is
    // shorter.
    const std::string jwt = me->headers["authorization"].substr(std::string("Bearer ").size());
    ASSERT_FALSE(jwt.empty());
    // The token must not show up in any line logged so far, whichever step wrote it. An empty
    // token would match at position 0 of each line, hence the check above.
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find(jwt), std::string::npos) << line;
    }
}

TEST_F(SDKTestComponentTest, AWrongCodeIsLoggedAsAFailedLogin) {
    click("SDKTest/Btn_LoginApply");
    click("SDKTest/CodeInputField");
    input().typeText("1");
    app.frames(2);
    click("SDKTest/Btn_OnLogin");
    EXPECT_TRUE(log.contains("SDKTest OnLogin failed: the server answered with status 401"));
    click("SDKTest/Btn_FetchMe");
    EXPECT_TRUE(log.contains("SDKTest FetchMe: no login yet"));
    EXPECT_FALSE(log.contains("SDKTest FetchMe: user"));
}

}  // namespace
