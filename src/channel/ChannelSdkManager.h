#pragma once

#include <functional>
#include <string>

#include "channel/ChannelSdkListener.h"
#include "channel/LocalChannelSdk.h"
#include "engine/scene/Weak.h"

/// The game's adapter to the channel SDK: registers itself as the SDK's listener, logs the
/// initialisation outcome, and hands login, login failure, logout and account switch on to
/// the handlers in its four slots. Events that arrive while a slot is empty are dropped;
/// payments and the SDK's other services are not used.
class ChannelSdkManager : public ChannelSdkListener {
public:
    /// The adapter of the current game state; set when the component is created (a later one
    /// replaces it).
    static engine::Weak<ChannelSdkManager>& Instance();

    std::function<void(const ChannelUser&)> OnLoginSuccessEvent;
    std::function<void(const ChannelError&)> OnLoginFailedEvent;
    std::function<void()> OnLogoutEvent;
    std::function<void()> OnSwitchAccountEvent;

    /// The SDK's single instance; empty until OnInit().
    LocalChannelSdk* SDK() const { return m_sdk; }

    /// Takes the SDK's instance and registers this adapter as its listener; may be repeated.
    void OnInit();

    void onInitSuccess() override;
    void onInitFailed(const ChannelError& error) override;
    void onLoginSuccess(const ChannelUser& user) override;
    void onSwitchAccountSuccess(const ChannelUser& user) override;
    void onLoginFailed(const ChannelError& error) override;
    void onLogoutSuccess() override;
    void onSucceed(const std::string& text) override;
    void onFailed(const std::string& text) override;
    void onPaySuccess(const ChannelPayResult& result) override;
    void onPayFailed(const ChannelPayResult& result) override;
    void onPayCancel(const ChannelPayResult& result) override;
    void onExitSuccess() override;

protected:
    void awake() override;

private:
    /// The game state's share.
    struct State {
        engine::Weak<ChannelSdkManager> Instance;
    };

    LocalChannelSdk* m_sdk = nullptr;
};
