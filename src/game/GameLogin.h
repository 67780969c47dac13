#pragma once

#include "channel/ChannelLoginRetry.h"

class Page_Game;
struct ChannelError;
struct ChannelUser;

/// The game page's side of the channel login: it starts the channel, asks for logins, tries a
/// failed one again after a growing delay and then offers the notice's Retry, and tells the
/// page when the player may go on (a login or an account switch) or has left (a logout). The
/// title screen and the game view stay the page's.
class GameLogin {
public:
    explicit GameLogin(Page_Game& page) : m_page(page) {}

    /// Starts the channel, asks for a login and takes over the channel's four handler slots.
    void start();
    /// Asks the channel for a login that begins a fresh series of attempts: the first one,
    /// after a logout, or from the notice's Retry button.
    void request();

private:
    void onLoginSuccess(const ChannelUser& user);
    void onLoginFailed(const ChannelError& error);
    void onLogout();
    void onSwitchAccount();
    /// A login has come, or a fresh one begins: pending retries are dropped, the failures
    /// counted so far forgotten, the notice hidden.
    void endRound();
    /// The retry of the failed login of `round`, unless a later login has begun since.
    void retry(unsigned round);
    void showFailedNotice(bool shown);

    Page_Game& m_page;
    /// When a failed channel login is tried again.
    ChannelLoginRetry m_retry;
    /// Counts the rounds of login attempts: a retry that waited through the end of its round
    /// (a login that came, a fresh one begun) is dropped.
    unsigned m_round = 0;
};
