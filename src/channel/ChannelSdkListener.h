#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "channel/ChannelRecords.h"
#include "engine/scene/Component.h"

/// The listener that the channel SDK calls back, as a component. The SDK posts each callback
/// to the listener's inbox; the listener runs it on a later frame, on the main thread, so an
/// SDK call never answers from inside itself.
class ChannelSdkListener : public engine::Component {
public:
    virtual void onInitSuccess() = 0;
    virtual void onInitFailed(const ChannelError& error) = 0;
    virtual void onLoginSuccess(const ChannelUser& user) = 0;
    virtual void onSwitchAccountSuccess(const ChannelUser& user) = 0;
    virtual void onLoginFailed(const ChannelError& error) = 0;
    virtual void onLogoutSuccess() = 0;
    virtual void onSucceed(const std::string& text) = 0;
    virtual void onFailed(const std::string& text) = 0;
    virtual void onPaySuccess(const ChannelPayResult& result) = 0;
    virtual void onPayFailed(const ChannelPayResult& result) = 0;
    virtual void onPayCancel(const ChannelPayResult& result) = 0;
    virtual void onExitSuccess() = 0;

    /// Queues a callback; it runs on the first frame after the one it was posted in.
    void post(std::function<void(ChannelSdkListener&)> callback);

protected:
    void update() override;

private:
    struct Posted {
        uint64_t frame = 0;
        std::function<void(ChannelSdkListener&)> callback;
    };
    std::vector<Posted> m_inbox;
};
