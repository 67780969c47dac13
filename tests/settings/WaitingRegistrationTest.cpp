// The registration panel while the account service keeps it waiting: the game goes on frame
// by frame, the button that sent the request sends nothing more, and the answer (or the
// time-out) arrives on a later frame.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/ui/Button.h"
#include "settings/FailureNotice.h"
#include "settings/RegistrationWorld.h"
#include "support/SilentListener.h"
#include "ui/cd.h"

namespace {

using account_service::Fault;
using kova::sdk::HttpUtil;

constexpr const char* kVerify = "/v1/phone/verify";
constexpr const char* kCodeRequest = "bg/Login/region/Button";

class WaitingRegistrationTest : public RegistrationWorld {
protected:
    /// The countdown clock of the page, as the player reads it.
    std::string clock() {
        const cd* countdown = page->sceneObject().getComponentInChildren<cd>(true);
        return countdown != nullptr && countdown->text ? countdown->text->text() : "<no clock>";
    }

    bool live(const std::string& path) {
        return object(path)->getComponent<engine::Button>()->interactable();
    }

    /// Types into a field as a player does: a tap on it, then the keys.
    void type(const std::string& path, const std::string& text) {
        click(path);
        input().typeText(text);
        app->frames(2);
    }

    std::string fieldText(const std::string& path) {
        return object(path)->getComponent<engine::InputField>()->text();
    }

    /// Asks for a code while the service holds its answer back, and waits (frames going on)
    /// until the service holds it: released any sooner, a request still on its way to a busy
    /// service would get the normal answer.
    void askWhileTheServiceIsSilent() {
        Fault silent;
        silent.stall = true;
        service.setFault(kVerify, silent);
        fill("region/NumberInputField", kNumber);
        click(kCodeRequest);
        const auto deadline = std::chrono::steady_clock::now() + account_testing::answerWait();
        while (service.stalledRequests() == 0 && std::chrono::steady_clock::now() < deadline) {
            app->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(service.stalledRequests(), 1) << "the code request never reached the service";
    }
};

TEST_F(WaitingRegistrationTest, AStalledAnswerLeavesThePageRunningAndAnsweringInput) {
    const std::string before = clock();
    askWhileTheServiceIsSilent();
    ASSERT_EQ(HttpUtil::Pending(), 1u) << "the code request must be under way";

    app->frames(150);  // 2.5 s of game time while the service says nothing
    EXPECT_NE(clock(), before) << "the countdown moves while the answer waits";
    type("bg/Login/region/CodeInputField", "1234");
    EXPECT_EQ(fieldText("bg/Login/region/CodeInputField"), "1234") << "the page takes typing";
    EXPECT_EQ(HttpUtil::Pending(), 1u) << "the answer is still outstanding";
    EXPECT_EQ(message(), "") << "nothing is shown before the answer";

    // The service gives up (503): the failure arrives on a later frame.
    service.setFault(kVerify, std::nullopt);
    EXPECT_TRUE(account_testing::stepUntilAnswered([this] { app->frames(1); }));
    EXPECT_TRUE(message().starts_with("验证码发送失败：服务器出错（503）")) << message();
    EXPECT_EQ(flow().phoneNumber(), "");
}

TEST_F(WaitingRegistrationTest, TheButtonThatSentARequestSendsNothingUntilItIsAnswered) {
    askWhileTheServiceIsSilent();
    EXPECT_FALSE(live(kCodeRequest));
    EXPECT_FALSE(live("bg/Login/region/CodeButton")) << "one request of the panel at a time";
    click(kCodeRequest);
    click(kCodeRequest);
    EXPECT_EQ(HttpUtil::Pending(), 1u) << "the presses while waiting sent nothing";

    service.setFault(kVerify, std::nullopt);
    EXPECT_TRUE(account_testing::stepUntilAnswered([this] { app->frames(1); }));
    EXPECT_TRUE(live(kCodeRequest));
    EXPECT_TRUE(live("bg/Login/region/CodeButton"));

    // Answered, the button sends again, and the code now goes out.
    clickAndWait(kCodeRequest);
    EXPECT_EQ(flow().phoneNumber(), kNumber);
    EXPECT_FALSE(printedCode(kNumber).empty());
}

TEST_F(WaitingRegistrationTest, ATimeOutIsStillReportedOnALaterFrame) {
    HttpUtil::Options().totalTimeout = testing_support::patient(std::chrono::milliseconds(4000));
    askWhileTheServiceIsSilent();
    app->frames(2);
    EXPECT_EQ(message(), "") << "the time-out has not passed yet";
    EXPECT_TRUE(account_testing::stepUntilAnswered([this] { app->frames(1); }));
    EXPECT_TRUE(message().starts_with("验证码发送失败：服务器没有及时回应")) << message();
    EXPECT_NE(message().find("timed out"), std::string::npos) << message();
    EXPECT_TRUE(live(kCodeRequest));
}

TEST_F(WaitingRegistrationTest, AServerThatNeverSpeaksTlsKeepsTheFramesGoing) {
    // The client waits in the TLS handshake until the connect time-out ends it.
    testing_support::SilentListener silent;
    ASSERT_TRUE(kova::sdk::SDKManager::UseApiHost(silent.origin()).ok());
    // Far above what the frames below take on a loaded machine.
    HttpUtil::Options().connectTimeout = testing_support::patient(std::chrono::milliseconds(4000));

    const std::string before = clock();
    fill("region/NumberInputField", kNumber);
    click(kCodeRequest);
    app->frames(90);
    EXPECT_NE(clock(), before) << "the countdown moves during the handshake";
    EXPECT_EQ(HttpUtil::Pending(), 1u);
    EXPECT_TRUE(account_testing::stepUntilAnswered([this] { app->frames(1); }));
    EXPECT_TRUE(message().starts_with("验证码发送失败：服务器没有及时回应")) << message();
}

TEST_F(WaitingRegistrationTest, ClosingThePageWhileARequestWaitsDropsNothingOfTheGame) {
    askWhileTheServiceIsSilent();
    // The page and its panel go away with the request outstanding: its answer has no one to
    // reach, and must reach no one.
    page->regiestKova.reset();
    EXPECT_EQ(HttpUtil::Pending(), 0u);
    service.setFault(kVerify, std::nullopt);
    app->frames(5);
}

}  // namespace
