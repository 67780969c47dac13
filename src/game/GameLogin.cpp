#include "game/GameLogin.h"

#include <optional>
#include <string>

#include "channel/ChannelSdkManager.h"
#include "core/util/Util.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "game/Page_Game.h"
#include "ui/UIManager.h"

namespace {

void askChannelForLogin() {
    if (ChannelSdkManager* channel = ChannelSdkManager::Instance().get(); channel && channel->SDK()) {
        channel->SDK()->login();
    }
}

}  // namespace

// The channel's handlers outlive neither the page nor this part: they hold the page by a
// handle that reads as empty once it is gone.
void GameLogin::start() {
    ChannelSdkManager* channel = ChannelSdkManager::Instance().get();
    if (channel == nullptr) {
        engine::Log::error("Page_Game: no channel adapter is running, so nobody can log in");
        return;
    }
    channel->OnInit();
    request();
    const engine::Weak<Page_Game> page(&m_page);
    channel->OnLoginSuccessEvent = [page](const ChannelUser& user) {
        if (page) {
            page->login().onLoginSuccess(user);
        }
    };
    channel->OnLoginFailedEvent = [page](const ChannelError& error) {
        if (page) {
            page->login().onLoginFailed(error);
        }
    };
    channel->OnLogoutEvent = [page] {
        if (page) {
            page->login().onLogout();
        }
    };
    channel->OnSwitchAccountEvent = [page] {
        if (page) {
            page->login().onSwitchAccount();
        }
    };
}

void GameLogin::request() {
    endRound();
    askChannelForLogin();
}

// The channel's token is a secret and stays out of the log.
void GameLogin::onLoginSuccess(const ChannelUser& user) {
    endRound();
    engine::Log::info("onLoginSuccess --> UID:" + user.userId + " UserName:" + user.userName);
    m_page.loggedIn();
}

// A channel that keeps refusing is asked again after a growing delay, a few times; then the
// notice lets the player ask again. The title stays, and the begin button keeps its state.
void GameLogin::onLoginFailed(const ChannelError& error) {
    engine::Log::error("onLoginFailed -- > " + error.errorText);
    const std::optional<float> delay = m_retry.nextDelay();
    if (!delay && m_page.loginRetryBtn) {
        engine::Log::info("the channel login failed " + std::to_string(m_retry.failures()) +
                          " times in a row; the player is asked to try again");
        showFailedNotice(true);
        return;
    }
    const float wait = delay.value_or(ChannelLoginRetry::longestDelay());
    const engine::Weak<Page_Game> page(&m_page);
    const unsigned round = m_round;
    Util::DelayCall(wait, [page, round] {
        if (page) {
            page->login().retry(round);
        }
    });
}

void GameLogin::endRound() {
    ++m_round;
    m_retry.reset();
    showFailedNotice(false);
}

void GameLogin::retry(unsigned round) {
    if (round == m_round) {
        askChannelForLogin();
    }
}

void GameLogin::showFailedNotice(bool shown) {
    UIManager::showDialog(m_page.loginFailedRoot.get(), shown);
    if (shown) {
        m_page.focus(m_page.loginRetryBtn.get());
    }
}

void GameLogin::onLogout() {
    m_page.leaveForLogin();
    request();
}

void GameLogin::onSwitchAccount() {
    engine::Log::info("----------->>OnSwitchAccountEvent");
    endRound();
    m_page.loggedIn();
}
