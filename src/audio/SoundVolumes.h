#pragma once

#include <string_view>

class MusicManager;

namespace engine {
class SettingsStore;
}

/// The player's loudness choices for the music and for the effects: levels from 0 (off) to
/// kFullLevel, kept in the settings store so that the next start plays at them too. A level
/// reaches the sound as the volume of the music player or of the effects player, which scale
/// everything each of them sounds.
class SoundVolumes {
public:
    enum class Channel { Music, Effects };

    /// The loudest level, the one a first start plays at.
    static constexpr int kFullLevel = 10;
    /// The settings-store keys of the two levels (integers).
    static constexpr std::string_view kMusicKey = "musicVolume";
    static constexpr std::string_view kEffectsKey = "soundVolume";

    /// The stored level of `channel`; kFullLevel when none is stored, a stored value out of
    /// range is brought back within 0 to kFullLevel.
    static int level(const engine::SettingsStore& store, Channel channel);
    /// Stores `level` (kept within range) and applies it at once to the live players.
    static void setLevel(engine::SettingsStore& store, Channel channel, int level);
    /// Gives the music player and the effects player of `music` the levels stored in the
    /// settings of its host; the start-up code calls it once the music manager is up.
    static void applyStored(MusicManager& music);
    /// The player volume, 0 to 1, that a level stands for.
    static float volumeOf(int level);

private:
    static void apply(MusicManager& music, Channel channel, int level);
};
