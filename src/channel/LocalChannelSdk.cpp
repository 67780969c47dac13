/*
 * Plays the part of a channel SDK with two local accounts. Each operation changes the state here
 * at once and posts its callback to the listener's inbox, so currentUser() can show a new player
 * before the listener hears of it. login() needs a registered listener, while logout() and
 * switchAccount() also work without one and then post nothing.
 */
#include "channel/LocalChannelSdk.h"

#include <random>

#include "channel/ChannelSdkListener.h"
#include "core/GameState.h"
#include "engine/log/Log.h"

namespace {

/// A fresh session token: 32 hex digits from the system's random device, not from the game's
/// seeded random source, so a fixed seed never repeats a token.
std::string randomToken() {
    static const char* digits = "0123456789abcdef";
    std::random_device device;
    std::string token;
    for (int i = 0; i < 32; ++i) {
        token += digits[device() % 16];
    }
    return token;
}

}  // namespace

// Being nested, this struct may use the private constructor, which lets GameState::part() make the
// instance on first use.
struct LocalChannelSdk::State {
    LocalChannelSdk instance;
};

LocalChannelSdk& LocalChannelSdk::getInstance() {
    return GameState::current().part<State>().instance;
}

void LocalChannelSdk::setListener(ChannelSdkListener& listener) {
    m_listener = &listener;
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    listener.post([](ChannelSdkListener& target) { target.onInitSuccess(); });
}

ChannelUser LocalChannelSdk::makeUser(int account) const {
    ChannelUser user;
    user.userId = "local-" + std::to_string(account);
    user.userName = account == 1 ? "本地玩家" : "本地玩家" + std::to_string(account);
    user.token = randomToken();
    return user;
}

void LocalChannelSdk::login() {
    ChannelSdkListener* target = m_listener.get();
    if (target == nullptr) {
        engine::Log::error("channel: login() without a registered listener is dropped");
        return;
    }
    ++m_loginCount;
    if (m_failNextLogin || m_refusing) {
        // A refused login uses up the single refusal even while m_refusing is set; m_refusing
        // itself holds until refuseLogins(false). m_user stays as it was.
        m_failNextLogin = false;
        target->post([](ChannelSdkListener& listener) {
            listener.onLoginFailed({"the channel refused the login"});
        });
        return;
    }
    m_user = makeUser(m_account);
    // The callback carries its own copy of the record, so a logout or switch before it runs does
    // not alter what the listener receives.
    target->post([user = m_user](ChannelSdkListener& listener) { listener.onLoginSuccess(user); });
}

void LocalChannelSdk::logout() {
    m_user = ChannelUser();
    if (ChannelSdkListener* target = m_listener.get()) {
        target->post([](ChannelSdkListener& listener) { listener.onLogoutSuccess(); });
    }
}

void LocalChannelSdk::switchAccount() {
    // The choice outlasts a logout: after one switch away from account 1, the next login gives
    // "local-2".
    m_account = m_account == 1 ? 2 : 1;
    m_user = makeUser(m_account);
    if (ChannelSdkListener* target = m_listener.get()) {
        target->post([user = m_user](ChannelSdkListener& listener) {
            listener.onSwitchAccountSuccess(user);
        });
    }
}
