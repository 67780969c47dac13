/*
 * Passes the channel SDK's callbacks on to the handlers the game has installed. awake() publishes
 * the component through Instance(), and OnInit() registers it with the SDK. The SDK posts its
 * answers to the inbox inherited from ChannelSdkListener, whose update() runs them on a later
 * frame and so reaches the methods here.
 */
#include "channel/ChannelSdkManager.h"

#include "core/GameState.h"
#include "engine/log/Log.h"

engine::Weak<ChannelSdkManager>& ChannelSdkManager::Instance() {
    return GameState::current().part<State>().Instance;
}

void ChannelSdkManager::awake() {
    Instance() = this;
}

void ChannelSdkManager::OnInit() {
    m_sdk = &LocalChannelSdk::getInstance();
    // The first registration in a game state also makes the SDK post onInitSuccess; a repeated one
    // only replaces the listener.
    m_sdk->setListener(*this);
}

void ChannelSdkManager::onInitSuccess() {
    engine::Log::info("onInitSuccess");
}

void ChannelSdkManager::onInitFailed(const ChannelError& error) {
    engine::Log::error("onInitFailed -- > " + error.errorText);
}

void ChannelSdkManager::onLoginSuccess(const ChannelUser& user) {
    // Calling an empty std::function throws std::bad_function_call, so each slot is tested before
    // use.
    if (OnLoginSuccessEvent) {
        OnLoginSuccessEvent(user);
    }
}

// The new account's record is not passed on: the handler only learns that it changed.
void ChannelSdkManager::onSwitchAccountSuccess(const ChannelUser& /*user*/) {
    if (OnSwitchAccountEvent) {
        OnSwitchAccountEvent();
    }
}

void ChannelSdkManager::onLoginFailed(const ChannelError& error) {
    if (OnLoginFailedEvent) {
        OnLoginFailedEvent(error);
    }
}

void ChannelSdkManager::onLogoutSuccess() {
    if (OnLogoutEvent) {
        OnLogoutEvent();
    }
}

void ChannelSdkManager::onSucceed(const std::string& /*text*/) {}

void ChannelSdkManager::onFailed(const std::string& /*text*/) {}

void ChannelSdkManager::onPaySuccess(const ChannelPayResult& /*result*/) {}

void ChannelSdkManager::onPayFailed(const ChannelPayResult& /*result*/) {}

void ChannelSdkManager::onPayCancel(const ChannelPayResult& /*result*/) {}

void ChannelSdkManager::onExitSuccess() {}
