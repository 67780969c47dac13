#pragma once

#include <functional>
#include <string>

#include "core/StaticResets.h"

/// Static game state shared by the pages: board input lock, login, tile skin and sprite names.
class GameConst {
public:
    GameConst() = delete;

    /// Input lock of the board: while set, the game page ignores swipes.
    static inline bool Passed = false;
    /// The channel login has succeeded.
    static inline bool IsLogin = false;
    /// The skin every run starts with.
    static constexpr char DefaultSkinName[] = "def";
    /// Current tile skin; also the name of that skin's sprite folder.
    static inline std::string SkinName = DefaultSkinName;
    /// The one handler run after the skin changes; assigned by its owner, never accumulated.
    static inline std::function<void()> UpdateSkinEvent;

    /// Skin-relative sprite name of a tile value, e.g. "def/64".
    static std::string GetSpriteIcon(int value);
    /// Switches the skin and runs the skin handler once, if one is installed.
    static void UpdateSkin(std::string name);

    /// Puts every static back as the program starts.
    static void resetStatics();
    /// Registers the reset above wherever this header is linked.
    static inline const bool s_resetRegistered = StaticResets::add(&resetStatics);
};
