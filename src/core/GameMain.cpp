#include "core/GameMain.h"

#include "engine/app/App.h"
#include "engine/store/SettingsStore.h"

bool GameMain::LoadingData() {
    return LoadNum > 0;
}

bool GameMain::isFirst() {
    // Without a running application there is no store to read: that is a first run.
    engine::App* app = engine::App::current();
    if (app == nullptr) {
        return true;
    }
    return app->settings().getInt("isFirst", 0) == 0;
}

void GameMain::resetStatics() {
    LoadNum = 0;
    if_game_over = false;
    reset_game = false;
}
