/*
 * Defers board unlocking with a zero-delay call; restoreLock checks the open page inside that
 * call, so the page open then decides, not the one open at the click.
 */
#include "game/BoardHandover.h"

#include <utility>

#include "core/GameConst.h"
#include "core/util/Util.h"
#include "game/Page_Game.h"
#include "ui/UIManager.h"

void BoardHandover::afterClick(std::function<void()> handOver) {
    Util::DelayCall(0, std::move(handOver));
}

void BoardHandover::restoreLock(bool locked) {
    afterClick([locked] {
        if (UIManager::mCurOpenUI.get() == UIManager::_getUIUnderRoot<Page_Game>()) {
            GameConst::Passed = locked;
        }
    });
}
