#include "game/BoardHandover.h"

#include <utility>

#include "core/GameConst.h"
#include "core/util/Util.h"
#include "game/Page_Game.h"
#include "ui/UIManager.h"

void BoardHandover::afterClick(std::function<void()> handOver) {
    Util::DelayCall(0, std::move(handOver));
}

void BoardHandover::settle() {
    // Without a game page there is no board to keep from the player.
    const Page_Game* game = UIManager::_getUIUnderRoot<Page_Game>();
    GameConst::Passed() = game != nullptr && !game->boardInPlay();
}

void BoardHandover::settleAfterClick() {
    afterClick([] { settle(); });
}
