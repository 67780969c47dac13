/*
 * Runs the page's login with the channel adapter and reacts to its four events. Attempts are
 * grouped in rounds: a request opens one with a fresh failure count, failures within it schedule
 * delayed retries, and a success, an account switch or a new request ends it. Success and switch
 * both lead to the user agreement, while a logout brings back the title if needed and asks for a
 * login at once. m_loginRound ties a delayed retry to the round that scheduled it.
 */
#include "game/Page_Game.h"

#include <optional>
#include <string>

#include "channel/ChannelSdkManager.h"
#include "core/GameConst.h"
#include "core/util/Util.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "game/Page_GameParts.h"
#include "ui/UIManager.h"

using Page_GameParts::kExitPage;
using Page_GameParts::kResultPage;
using Page_GameParts::kSettingsPage;
using Page_GameParts::setActive;

// ============================================================================================
// Channel login
// ============================================================================================

void Page_Game::startChannelLogin() {
    ChannelSdkManager* channel = ChannelSdkManager::Instance().get();
    if (channel == nullptr) {
        engine::Log::error("Page_Game: no channel adapter is running, so nobody can log in");
        return;
    }
    channel->OnInit();
    requestLogin();
    // The adapter is a shared instance that keeps these handlers, so they hold the page weakly: an
    // event that comes after the page is gone does nothing.
    const engine::Weak<Page_Game> self(this);
    channel->OnLoginSuccessEvent = [self](const ChannelUser& user) {
        if (self) {
            self->onLoginSuccess(user);
        }
    };
    channel->OnLoginFailedEvent = [self](const ChannelError& error) {
        if (self) {
            self->onLoginFailed(error);
        }
    };
    channel->OnLogoutEvent = [self] {
        if (self) {
            self->onLogout();
        }
    };
    channel->OnSwitchAccountEvent = [self] {
        if (self) {
            self->onSwitchAccount();
        }
    };
}

// The channel's token is a secret and stays out of the log.
void Page_Game::onLoginSuccess(const ChannelUser& user) {
    GameConst::IsLogin() = true;
    endLoginRound();
    engine::Log::info("onLoginSuccess --> UID:" + user.userId + " UserName:" + user.userName);
    UIManager::showDialog(userAgreementRoot.get(), true);
    focus(userOkBtn.get());
}

// A channel that keeps refusing is asked again after a growing delay, a few times; then the
// notice lets the player ask again. The title stays, and the begin button keeps its state.
void Page_Game::onLoginFailed(const ChannelError& error) {
    engine::Log::error("onLoginFailed -- > " + error.errorText);
    const std::optional<float> delay = m_loginRetry.nextDelay();
    // With no retry button the player could not ask again, so the page goes on by itself at the
    // longest delay.
    if (!delay && loginRetryBtn) {
        engine::Log::info("the channel login failed " + std::to_string(m_loginRetry.failures()) +
                          " times in a row; the player is asked to try again");
        showLoginFailed(true);
        return;
    }
    const float wait = delay.value_or(ChannelLoginRetry::longestDelay());
    const engine::Weak<Page_Game> self(this);
    const unsigned round = m_loginRound;
    Util::DelayCall(wait, [self, round] {
        if (self) {
            self->retryLogin(round);
        }
    });
}

void Page_Game::requestLogin() {
    endLoginRound();
    if (ChannelSdkManager* channel = ChannelSdkManager::Instance().get();
        channel && channel->SDK()) {
        channel->SDK()->login();
    }
}

void Page_Game::endLoginRound() {
    // A new number makes pending retries stale: one scheduled in round 4 finds round 5 and gives
    // up.
    ++m_loginRound;
    m_loginRetry.reset();
    showLoginFailed(false);
}

// Does not go through requestLogin, which would reset the failure count, so that the delays would
// never run out.
void Page_Game::retryLogin(unsigned round) {
    if (round != m_loginRound) {
        return;
    }
    if (ChannelSdkManager* channel = ChannelSdkManager::Instance().get();
        channel && channel->SDK()) {
        channel->SDK()->login();
    }
}

void Page_Game::showLoginFailed(bool shown) {
    UIManager::showDialog(loginFailedRoot.get(), shown);
    if (shown) {
        focus(loginRetryBtn.get());
    }
}

void Page_Game::onLogout() {
    // With the title already showing there is no game view to take down, so this part is skipped.
    if (Tran_Begin && !Tran_Begin->activeSelf()) {
        UIManager::closeUIInRoot(kResultPage);
        UIManager::closeUIInRoot(kExitPage);
        UIManager::closeUIInRoot(kSettingsPage);
        GameConst::Passed() = true;
        stopAllTasks();
        setActive(Tran_Game, false);
        showTitle();
    }
    setActive(beginGameBtn, false);
    requestLogin();
}

// Counts as a login already made: no request is sent, a pending retry is dropped, and the
// agreement is shown again.
void Page_Game::onSwitchAccount() {
    engine::Log::info("----------->>OnSwitchAccountEvent");
    GameConst::IsLogin() = true;
    endLoginRound();
    UIManager::showDialog(userAgreementRoot.get(), true);
    focus(userOkBtn.get());
}
