#include "game/Page_JoystickTip.h"

#include "core/GameMain.h"
#include "core/util/Util.h"
#include "engine/runtime/TweenStage.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Image.h"
#include "game/Page_Game.h"
#include "ui/UIManager.h"

void Page_JoystickTip::OnAutoLoadedUIObj() {
    Img_Tips = Util::Get<engine::Image>(mUIShowObj.get(), "Img_Tips");
    OnLoadedUIObj();
}

void Page_JoystickTip::OnLoadedUIObj() {
    showPicture(true);
    engine::Image* image = Img_Tips.get();
    engine::TweenStage* tweens = engine::stageOf<engine::TweenStage>(host());
    if (image != nullptr && tweens != nullptr) {
        // Nothing waits for the fade in: it runs on its own, stopping with the picture.
        (void)tweens->colorTo(*image, {1, 1, 1, 1}, kFadeSeconds);
    }
    // The second fade is not chained to the first: it starts after the next fixed step and
    // takes over the colour from wherever the first fade has brought it.
    engine::Weak<Page_JoystickTip> self(this);
    Util::DelayCall(0, [self] {
        if (Page_JoystickTip* page = self.get()) {
            page->fadeOut();
        }
    });
}

void Page_JoystickTip::OnAutoRelease() {
    OnRelease();
    Img_Tips.reset();
}

void Page_JoystickTip::fadeOut() {
    engine::Image* image = Img_Tips.get();
    engine::TweenStage* tweens = engine::stageOf<engine::TweenStage>(host());
    if (image == nullptr || tweens == nullptr) {
        // Without the picture there is nothing to wait for; the game must still open.
        onFadedOut();
        return;
    }
    engine::Weak<Page_JoystickTip> self(this);
    tweens->colorTo(*image, {1, 1, 1, 0}, kFadeSeconds).onComplete([self] {
        if (Page_JoystickTip* page = self.get()) {
            page->onFadedOut();
        }
    });
}

void Page_JoystickTip::showPicture(bool shown) {
    engine::SceneObject* visual = mUIShowObj.get();
    engine::SceneObject* root = UIManager::_mUIRoot().get();
    if (visual == nullptr || root == nullptr) {
        return;
    }
    // The page itself is never opened: nothing of the page manager's (the page on top, the
    // Back key's target) changes for it. Its picture stands on the UI root while it fades,
    // and goes home to the hidden page when the fade is over.
    visual->setParent(shown ? root : &sceneObject());
}

void Page_JoystickTip::onFadedOut() {
    UIManager::closeUIInRoot<Page_JoystickTip>();
    // The page manager has taken the picture's last look to melt away over the game page.
    showPicture(false);
    if (GameMain::isFirst()) {
        if (engine::Host* host = this->host()) {
            host->settings().setInt("isFirst", 1);
        }
    }
    UIManager::openUI<Page_Game>();
}
