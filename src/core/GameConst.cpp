#include "core/GameConst.h"

#include <utility>

#include "core/GameState.h"

namespace {
GameConst::State& state() {
    return GameState::current().part<GameConst::State>();
}
}  // namespace

bool& GameConst::Passed() {
    return state().Passed;
}

bool& GameConst::IsLogin() {
    return state().IsLogin;
}

std::string& GameConst::SkinName() {
    return state().SkinName;
}

std::function<void()>& GameConst::UpdateSkinEvent() {
    return state().UpdateSkinEvent;
}

std::string GameConst::GetSpriteIcon(int value) {
    return SkinName() + "/" + std::to_string(value);
}

void GameConst::UpdateSkin(std::string name) {
    SkinName() = std::move(name);
    if (!UpdateSkinEvent()) {
        return;
    }
    // Call a copy: the handler may assign a new handler (or none) while it runs, which would
    // otherwise destroy the callable under its own feet.
    const std::function<void()> handler = UpdateSkinEvent();
    handler();
}
