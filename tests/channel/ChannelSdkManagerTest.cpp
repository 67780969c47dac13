// The channel adapter on the local channel SDK: what reaches the four slots, and when.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/ChannelSdkManager.h"
#include "channel/LocalChannelSdk.h"
#include "engine/log/Log.h"
#include "support/TestApp.h"

namespace {

// Puts the adapter on an object in a fresh app for each test. OnInit is left to the tests, because
// some check the state before it or without handlers.
class ChannelSdkManagerTest : public testing::Test {
protected:
    void SetUp() override {
        adapter = &test.scene().createObject("Launch").addComponent<ChannelSdkManager>();
    }
    /// Installs handlers that write down what reached each slot.
    void record() {
        adapter->OnLoginSuccessEvent = [this](const ChannelUser& user) {
            events.push_back("login " + user.userId);
        };
        adapter->OnLoginFailedEvent = [this](const ChannelError& error) {
            events.push_back("failed " + error.errorText);
        };
        adapter->OnLogoutEvent = [this] { events.push_back("logout"); };
        adapter->OnSwitchAccountEvent = [this] { events.push_back("switch"); };
    }

    testing_support::TestApp test;
    // Owned by its scene object, so it is valid only while the app lives.
    ChannelSdkManager* adapter = nullptr;
    std::vector<std::string> events;
};

TEST_F(ChannelSdkManagerTest, TheAdapterIsTheInstanceAndOnInitCanBeRepeated) {
    EXPECT_EQ(ChannelSdkManager::Instance().get(), adapter);
    // There is no SDK until OnInit makes one; the second OnInit must keep that one and its
    // listener.
    EXPECT_EQ(adapter->SDK(), nullptr);
    engine::LogCapture log;
    adapter->OnInit();
    LocalChannelSdk* first = adapter->SDK();
    adapter->OnInit();
    EXPECT_EQ(adapter->SDK(), first);
    EXPECT_EQ(first->listener(), adapter);
    // The success message comes with a later frame, so the count is taken only after frames have
    // run.
    test.frames(2);
    EXPECT_EQ(log.count("onInitSuccess"), 1) << "the SDK initialises itself once";
}

TEST_F(ChannelSdkManagerTest, EventsReachTheSlotsOnALaterFrame) {
    adapter->OnInit();
    record();
    LocalChannelSdk& sdk = *adapter->SDK();
    sdk.login();
    EXPECT_TRUE(events.empty()) << "never from inside the call";
    // One frame after each call delivers its event, which keeps the expected order unambiguous.
    test.frames(1);
    // Applies to the login that follows; the one before has already succeeded.
    sdk.failNextLogin();
    sdk.login();
    test.frames(1);
    sdk.switchAccount();
    test.frames(1);
    sdk.logout();
    test.frames(1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"login local-1", "failed the channel refused the login",
                                        "switch", "logout"}));
    EXPECT_EQ(sdk.currentUser().userId, "");
}

TEST_F(ChannelSdkManagerTest, EventsWithoutAHandlerAreDroppedAndUnusedCallbacksDoNothing) {
    adapter->OnInit();
    engine::LogCapture log;
    adapter->SDK()->login();
    adapter->SDK()->switchAccount();
    // Delivers both events while no handler is installed; the frames after record() would reveal
    // any that had been queued.
    test.frames(2);
    record();
    test.frames(2);
    EXPECT_TRUE(events.empty()) << "nothing is kept for a handler installed later";

    // These callbacks are called directly, as the SDK would. They have no slot, so they must
    // neither record an event nor log an error.
    adapter->onSucceed("ok");
    adapter->onFailed("no");
    adapter->onPaySuccess({"order", ""});
    adapter->onPayFailed({"order", "declined"});
    adapter->onPayCancel({"order", ""});
    adapter->onExitSuccess();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(log.count("error"), 0);

    adapter->onInitFailed({"no channel service"});
    EXPECT_TRUE(log.contains("onInitFailed -- > no channel service"));
}

}  // namespace
