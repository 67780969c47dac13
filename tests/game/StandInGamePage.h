#pragma once

// A page registered under the game page's name, for tests of the pages around it: it counts
// how often it is opened and what the shared flags were at that moment.

#include "core/GameConst.h"
#include "core/GameMain.h"
#include "ui/UIBase.h"

namespace standin {

class Page_Game : public UIBase {
public:
    int refreshes = 0;
    bool resetGameSeen = false;

    void refresh() override {
        ++refreshes;
        resetGameSeen = GameMain::reset_game;
        if (!GameMain::reset_game) {
            // A new game starts at once and hands the board to the player.
            GameConst::Passed = false;
        }
    }
    void OnAutoRelease() override {}
    void OnRelease() override {}
};

}  // namespace standin
