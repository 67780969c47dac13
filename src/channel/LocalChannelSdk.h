#pragma once

#include <string>

#include "channel/ChannelRecords.h"
#include "engine/scene/Weak.h"

class ChannelSdkListener;

/// The channel SDK of this platform. No distribution channel exists on the desktop, so this
/// one logs in a local player by itself and behaves as a channel's SDK does: it initialises
/// itself when its listener is first registered, answers every call on a later frame through
/// the listener, and can be told to refuse the next login (or every one), to log the player
/// out or to switch to another account (tests and input scripts do that).
class LocalChannelSdk {
public:
    /// The SDK's single instance, one per game state.
    static LocalChannelSdk& getInstance();

    /// The component that receives the callbacks; registering again replaces it.
    void setListener(ChannelSdkListener& listener);
    /// The registered listener, if it still exists.
    ChannelSdkListener* listener() const { return m_listener.get(); }

    /// Starts a login; the outcome arrives on a later frame.
    void login();
    /// Logs the player out (as the channel's own menu would).
    void logout();
    /// Switches to the other local account.
    void switchAccount();
    /// The next login fails with a channel error.
    void failNextLogin() { m_failNextLogin = true; }
    /// Every login fails with a channel error while `refusing` holds (a channel that is down).
    void refuseLogins(bool refusing) { m_refusing = refusing; }
    /// How many logins have been asked for.
    int loginCount() const { return m_loginCount; }

    /// The player currently logged in (empty id when nobody is).
    const ChannelUser& currentUser() const { return m_user; }

private:
    /// The game state's share: the instance (defined where it is made).
    struct State;

    LocalChannelSdk() = default;
    ChannelUser makeUser(int account) const;

    engine::Weak<ChannelSdkListener> m_listener;
    bool m_initialised = false;
    bool m_failNextLogin = false;
    bool m_refusing = false;
    int m_loginCount = 0;
    int m_account = 1;
    ChannelUser m_user;
};
