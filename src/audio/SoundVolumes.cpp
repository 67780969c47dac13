/*
 * Keeps two loudness levels as integers in the settings store and turns them into volumes on the
 * live players, which it reaches through the MusicManager. A change is stored first and then
 * applied; applyStored brings the stored levels to the players without writing.
 */
#include "audio/SoundVolumes.h"

#include <algorithm>

#include "audio/AudioCenter.h"
#include "audio/MusicManager.h"
#include "core/ServiceSlots.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"

namespace {

std::string_view keyOf(SoundVolumes::Channel channel) {
    return channel == SoundVolumes::Channel::Music ? SoundVolumes::kMusicKey
                                                   : SoundVolumes::kEffectsKey;
}

// Used on reading, writing and converting, so a stored 15 counts as 10 and a -3 as 0.
int clampLevel(int level) {
    return std::clamp(level, 0, SoundVolumes::kFullLevel);
}

}  // namespace

int SoundVolumes::level(const engine::SettingsStore& store, Channel channel) {
    return clampLevel(store.getInt(keyOf(channel), kFullLevel));
}

void SoundVolumes::setLevel(engine::SettingsStore& store, Channel channel, int level) {
    const int kept = clampLevel(level);
    store.setInt(keyOf(channel), kept);
    // Without a running music manager the level is only stored, and applyStored picks it up later.
    if (MusicManager* music = ServiceSlots::musicManager().get()) {
        apply(*music, channel, kept);
    }
}

void SoundVolumes::applyStored(MusicManager& music) {
    engine::Host* host = music.host();
    if (host == nullptr) {
        return;
    }
    apply(music, Channel::Music, level(host->settings(), Channel::Music));
    apply(music, Channel::Effects, level(host->settings(), Channel::Effects));
}

// Level 7 gives 0.7; the cast to float avoids an integer division, which would give 0.
float SoundVolumes::volumeOf(int level) {
    return static_cast<float>(clampLevel(level)) / static_cast<float>(kFullLevel);
}

// A missing player or AudioCenter leaves `player` null, and nothing is changed.
void SoundVolumes::apply(MusicManager& music, Channel channel, int level) {
    engine::AudioPlayer* player = nullptr;
    if (channel == Channel::Music) {
        player = music.audioSource.get();
    } else if (AudioCenter* effects = music.audioCenter.get()) {
        player = effects->audioSource.get();
    }
    if (player != nullptr) {
        player->setVolume(volumeOf(level));
    }
}
