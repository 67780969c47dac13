#include "core/GameMain.h"

#include "core/GameState.h"
#include "core/ServiceSlots.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"

namespace {
GameMain::State& state() {
    return GameState::current().part<GameMain::State>();
}
}  // namespace

int& GameMain::LoadNum() {
    return state().LoadNum;
}

bool& GameMain::if_game_over() {
    return state().if_game_over;
}

bool& GameMain::reset_game() {
    return state().reset_game;
}

bool GameMain::LoadingData() {
    return LoadNum() > 0;
}

bool GameMain::isFirst() {
    // Without a running application there is no store to read: that is a first run.
    engine::Host* host = ServiceSlots::host();
    if (host == nullptr) {
        return true;
    }
    return host->settings().getInt("isFirst", 0) == 0;
}
