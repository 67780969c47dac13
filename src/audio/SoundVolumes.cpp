#include "audio/SoundVolumes.h"

#include <algorithm>

#include "audio/AudioCenter.h"
#include "audio/MusicManager.h"
#include "core/ServiceSlots.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/SettingsStore.h"

namespace {

std::string_view keyOf(SoundVolumes::Channel channel) {
    return channel == SoundVolumes::Channel::Music ? SoundVolumes::kMusicKey
                                                   : SoundVolumes::kEffectsKey;
}

int clampLevel(int level) {
    return std::clamp(level, 0, SoundVolumes::kFullLevel);
}

}  // namespace

int SoundVolumes::level(Channel channel) {
    const engine::SettingsStore& store = engine::Runtime::instance().settings();
    return clampLevel(store.getInt(keyOf(channel), kFullLevel));
}

void SoundVolumes::setLevel(Channel channel, int level) {
    const int kept = clampLevel(level);
    engine::Runtime::instance().settings().setInt(keyOf(channel), kept);
    if (MusicManager* music = ServiceSlots::musicManager.get()) {
        apply(*music, channel, kept);
    }
}

void SoundVolumes::applyStored(MusicManager& music) {
    apply(music, Channel::Music, level(Channel::Music));
    apply(music, Channel::Effects, level(Channel::Effects));
}

float SoundVolumes::volumeOf(int level) {
    return static_cast<float>(clampLevel(level)) / static_cast<float>(kFullLevel);
}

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
