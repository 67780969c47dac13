#pragma once

namespace engine {
class SettingsStore;
}  // namespace engine

/// The player's local history beside the best score: how many games were finished and the
/// largest tile ever made, kept in the settings store under keys of their own so that "Mark"
/// keeps meaning the best score alone.
class PlayerHistory {
public:
    /// Settings-store keys (integers).
    static constexpr const char* kGamesPlayedKey = "GamesPlayed";
    static constexpr const char* kBestTileKey = "BestTile";

    struct Totals {
        int gamesPlayed = 0;
        int bestTile = 0;
    };

    /// The totals as stored; absent or damaged values count as none.
    static Totals read(const engine::SettingsStore& store);
    /// Counts one finished game whose largest tile was `largestTile` and returns the totals.
    static Totals recordGame(engine::SettingsStore& store, int largestTile);
};
