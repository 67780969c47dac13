/*
 * Keeps the number of finished games and the largest tile in the settings store, reading, updating
 * and writing back both totals when a game is recorded.
 */
#include "game/PlayerHistory.h"

#include <algorithm>
#include <limits>

#include "engine/store/SettingsStore.h"

PlayerHistory::Totals PlayerHistory::read(const engine::SettingsStore& store) {
    // A negative count was never written by the game: it reads as no history.
    return {std::max(0, store.getInt(kGamesPlayedKey, 0)),
            std::max(0, store.getInt(kBestTileKey, 0))};
}

PlayerHistory::Totals PlayerHistory::recordGame(engine::SettingsStore& store, int largestTile) {
    Totals totals = read(store);
    // The count stays at the largest int, since adding one more would overflow.
    if (totals.gamesPlayed < std::numeric_limits<int>::max()) {
        ++totals.gamesPlayed;
    }
    totals.bestTile = std::max(totals.bestTile, largestTile);
    store.setInt(kGamesPlayedKey, totals.gamesPlayed);
    store.setInt(kBestTileKey, totals.bestTile);
    return totals;
}
