/*
 * Logs the player in through the channel SDK and reacts to its events. startChannelLogin requests
 * the login and installs the handlers; a success or an account switch sets GameConst::IsLogin and
 * shows the agreement, whose acceptance brings up the begin button. A failure or a logout requests
 * the login again, and the answer arrives through the same handlers.
 */
#include "game/Page_Game.h"

#include "channel/ChannelSdkManager.h"
#include "core/GameConst.h"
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
    ChannelSdkManager* channel = ChannelSdkManager::Instance.get();
    if (channel == nullptr) {
        engine::Log::error("Page_Game: no channel adapter is running, so nobody can log in");
        return;
    }
    channel->OnInit();
    channel->SDK()->login();
    const engine::Weak<Page_Game> self(this);
    // The handlers hold a weak handle, so an event that comes after the page is destroyed does
    // nothing.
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
    // refresh reads this flag and skips the channel login while it is set.
    GameConst::IsLogin = true;
    engine::Log::info("onLoginSuccess --> UID:" + user.userId + " UserName:" + user.userName);
    setActive(userAgreementRoot, true);
    focus(userOkBtn.get());
}

void Page_Game::onLoginFailed(const ChannelError& error) {
    engine::Log::error("onLoginFailed -- > " + error.errorText);
    if (ChannelSdkManager* channel = ChannelSdkManager::Instance.get(); channel && channel->SDK()) {
        channel->SDK()->login();
    }
}

void Page_Game::onLogout() {
    // A hidden title means the game view is in use: its pages are closed, swipes locked and tasks
    // stopped before the title returns. On the title itself none of this is needed.
    if (Tran_Begin && !Tran_Begin->activeSelf()) {
        UIManager::closeUIInRoot(kResultPage);
        UIManager::closeUIInRoot(kExitPage);
        UIManager::closeUIInRoot(kSettingsPage);
        GameConst::Passed = true;
        stopAllTasks();
        setActive(Tran_Game, false);
        showTitle();
    }
    // Comes after showTitle, and keeps a new game from being started until the agreement is
    // accepted again.
    setActive(beginGameBtn, false);
    if (ChannelSdkManager* channel = ChannelSdkManager::Instance.get(); channel && channel->SDK()) {
        channel->SDK()->login();
    }
}

void Page_Game::onSwitchAccount() {
    engine::Log::info("----------->>OnSwitchAccountEvent");
    GameConst::IsLogin = true;
    setActive(userAgreementRoot, true);
    focus(userOkBtn.get());
}
