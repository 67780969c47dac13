#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

/// Whether a tile skin can be used: its bundle loads and carries a picture for every tile
/// value. Each skin is checked once a run, by loading the carrier of each of its tiles through
/// the resource loader, which keeps them, so that the board later draws from them at once.
/// The first thing that fails is logged once, naming the skin; the skin then stays failed
/// for the run.
class SkinCheck {
public:
    SkinCheck() = delete;

    enum class State { Unchecked, Checking, Usable, Failed };

    /// Every tile value the board can show, 2 to 4096.
    static constexpr int kTileValues[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};

    /// Starts checking `skin`, unless it is checked or being checked already.
    static void check(const std::string& skin);
    /// Where the check of `skin` stands.
    static State state(const std::string& skin);
    /// Calls `then` with whether `skin` can be used once its check has ended: at once when it
    /// has, else from the frame its last carrier arrives. Starts the check if need be, or
    /// once checks are no longer held.
    static void whenChecked(const std::string& skin, std::function<void(bool usable)> then);

    /// Holds back the checks that whenChecked would start, while the start-up needs the
    /// frames for what it cannot start without; check() still starts at once.
    static void holdChecks();
    /// Starts the checks held back, and lets later ones start at once.
    static void releaseChecks();

private:
    struct Skin {
        State state = State::Unchecked;
        /// Carriers asked for and not yet arrived.
        int pending = 0;
        std::vector<std::function<void(bool)>> waiting;
    };

    static void onCarrier(const std::string& skin, const std::string& path, bool arrived);
    static void fail(Skin& skin, const std::string& name, const std::string& why);
    static void settle(const std::string& name);

    /// What the checks of one game state have come to.
    struct Checks {
        std::map<std::string, Skin> s_skins;
        bool s_held = false;
    };
    static Checks& checks();
    static std::map<std::string, Skin>& s_skins();
    static bool& s_held();
};
