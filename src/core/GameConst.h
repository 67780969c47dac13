#pragma once

#include <functional>
#include <string>

/// Static game state shared by the pages: board input lock, login, tile skin and sprite names.
class GameConst {
public:
    GameConst() = delete;

    /// The skin every run starts with.
    static constexpr char DefaultSkinName[] = "def";

    /// The values below, as the current game state holds them.
    struct State {
        bool Passed = false;
        bool IsLogin = false;
        std::string SkinName = DefaultSkinName;
        std::function<void()> UpdateSkinEvent;
    };

    /// Input lock of the board: while set, the game page ignores swipes.
    static bool& Passed();
    /// The channel login has succeeded.
    static bool& IsLogin();
    /// Current tile skin; also the name of that skin's sprite folder.
    static std::string& SkinName();
    /// The one handler run after the skin changes; assigned by its owner, never accumulated.
    static std::function<void()>& UpdateSkinEvent();

    /// Skin-relative sprite name of a tile value, e.g. "def/64".
    static std::string GetSpriteIcon(int value);
    /// Switches the skin and runs the skin handler once, if one is installed.
    static void UpdateSkin(std::string name);
};
