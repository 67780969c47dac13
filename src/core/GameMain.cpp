#include "core/GameMain.h"

#include "core/ServiceSlots.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"

bool GameMain::LoadingData() {
    return LoadNum > 0;
}

bool GameMain::isFirst() {
    // Without a running application there is no store to read: that is a first run.
    engine::Host* host = ServiceSlots::host();
    if (host == nullptr) {
        return true;
    }
    return host->settings().getInt("isFirst", 0) == 0;
}

void GameMain::resetStatics() {
    LoadNum = 0;
    if_game_over = false;
    reset_game = false;
}
