#include "core/GameConst.h"

#include <utility>

std::string GameConst::GetSpriteIcon(int value) {
    return SkinName + "/" + std::to_string(value);
}

void GameConst::UpdateSkin(std::string name) {
    SkinName = std::move(name);
    if (!UpdateSkinEvent) {
        return;
    }
    // Call a copy: the handler may assign a new handler (or none) while it runs, which would
    // otherwise destroy the callable under its own feet.
    const std::function<void()> handler = UpdateSkinEvent;
    handler();
}

void GameConst::resetStatics() {
    Passed = false;
    IsLogin = false;
    SkinName = DefaultSkinName;
    UpdateSkinEvent = nullptr;
}
