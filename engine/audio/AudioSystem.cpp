#include "engine/audio/AudioSystem.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixerDevice.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

/// The object's origin in world space.
Vec2 worldPosition(const SceneObject& object) {
    Affine2 toWorld;
    for (const SceneObject* node = &object; node != nullptr; node = node->parent()) {
        toWorld = node->transform().localToParent() * toWorld;
    }
    return toWorld.apply({0, 0});
}

/// The clip's samples played `pitch` times faster, by linear interpolation.
std::vector<int16_t> resampled(const AudioClip& clip, float pitch) {
    const std::vector<int16_t> in = clip.samples();
    const size_t inFrames = in.size() / AudioClip::kChannels;
    if (inFrames == 0) {
        return {};
    }
    const auto outFrames = static_cast<size_t>(static_cast<double>(inFrames) / pitch);
    std::vector<int16_t> out(outFrames * AudioClip::kChannels);
    for (size_t frame = 0; frame < outFrames; ++frame) {
        const double position = static_cast<double>(frame) * pitch;
        const auto first = static_cast<size_t>(position);
        const size_t second = std::min(first + 1, inFrames - 1);
        const double weight = position - static_cast<double>(first);
        for (int channel = 0; channel < AudioClip::kChannels; ++channel) {
            const double a = in[first * AudioClip::kChannels + channel];
            const double b = in[second * AudioClip::kChannels + channel];
            out[frame * AudioClip::kChannels + channel] =
                static_cast<int16_t>(std::lround(a + (b - a) * weight));
        }
    }
    return out;
}

}  // namespace

/// A sound in progress: its clip (kept alive while it plays, even if its owner lets go of it),
/// the samples the mixer reads, and the channel it plays on (-1 without a device).
struct AudioSystem::Voice {
    Weak<AudioPlayer> player;
    std::shared_ptr<const AudioClip> clip;
    /// Stereo samples made for this voice (played pitched, or a mono clip widened); empty when
    /// the mixer reads the clip's own.
    std::vector<int16_t> pitched;
    Mix_Chunk* chunk = nullptr;
    /// A streamed clip playing on the mixer's music channel, instead of a chunk, and the
    /// source it reads the clip's file from, closed after the music.
    Mix_Music* music = nullptr;
    SDL_RWops* musicSource = nullptr;
    int channel = -1;
    /// The mixer volume last given to its channel or the music, -1 before the first: it is
    /// set again only when it changes, since each setting takes the mixer's lock, which the
    /// audio thread holds while it decodes and mixes a block.
    int mixerVolume = -1;
    float volumeScale = 1.0f;
    bool oneShot = false;
    double endTime = 0;
};

AudioSystem* AudioSystem::of(const Host* host) {
    return stageOf<AudioSystem>(host);
}

AudioSystem& AudioSystem::of(Runtime& runtime) {
    if (auto* existing = runtime.stage<AudioSystem>()) {
        return *existing;
    }
    return static_cast<AudioSystem&>(runtime.addStage(std::make_unique<AudioSystem>(runtime)));
}

AudioSystem::AudioSystem(Runtime& runtime) : m_runtime(runtime) {
    MixerDevice::setKeeper(this);
}

AudioSystem::~AudioSystem() {
    if (MixerDevice::keeper() == this) {
        MixerDevice::setKeeper(nullptr);
    }
    for (auto& voice : m_voices) {
        endVoice(*voice);
    }
    m_voices.clear();
    if (m_deviceTried) {
        MixerDevice::release();
    }
}

bool AudioSystem::headless() const {
    return m_runtime.headless();
}

bool AudioSystem::openDevice() {
    if (m_deviceTried) {
        return m_deviceOpen;
    }
    m_deviceTried = true;
    m_deviceOpen = MixerDevice::acquire(m_runtime.headless());
    if (m_deviceOpen) {
        m_channelBusy.assign(static_cast<size_t>(Mix_AllocateChannels(-1)), false);
    }
    return m_deviceOpen;
}

int AudioSystem::freeChannel() {
    auto found = std::find(m_channelBusy.begin(), m_channelBusy.end(), false);
    if (found == m_channelBusy.end()) {
        // More sounds at once than channels: double them rather than cut one off.
        const size_t grown = std::max<size_t>(m_channelBusy.size() * 2, 8);
        m_channelBusy.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(grown))),
                             false);
        found = std::find(m_channelBusy.begin(), m_channelBusy.end(), false);
        if (found == m_channelBusy.end()) {
            return -1;
        }
    }
    *found = true;
    return static_cast<int>(found - m_channelBusy.begin());
}

void AudioSystem::startVoice(AudioPlayer& player, std::shared_ptr<const AudioClip> clip,
                             float volumeScale, bool oneShot) {
    openDevice();
    if (!oneShot) {
        for (auto& voice : m_voices) {
            if (!voice->oneShot && voice->player == &player) {
                endVoice(*voice);
            }
        }
        std::erase_if(m_voices, [](const auto& voice) { return voice->clip == nullptr; });
    }
    auto voice = std::make_unique<Voice>();
    voice->player = Weak<AudioPlayer>(&player);
    voice->clip = std::move(clip);
    voice->volumeScale = volumeScale;
    voice->oneShot = oneShot;
    const bool loop = !oneShot && player.loop();
    const float pitch = player.pitch();
    const bool pitched = std::fabs(pitch - 1.0f) > 1e-4f;
    const bool stream = voice->clip->streamed() && !oneShot && !pitched && !musicChannelBusy();
    if (pitched) {
        voice->pitched = resampled(*voice->clip, pitch);
    }
    const size_t frames =
        pitched ? voice->pitched.size() / AudioClip::kChannels : voice->clip->frameCount();
    const double seconds = static_cast<double>(frames) / AudioClip::kSampleRate;
    voice->endTime =
        loop ? std::numeric_limits<double>::infinity() : m_runtime.clock().realTime + seconds;

    m_record.push_back({voice->clip->name(), player.volume() * (oneShot ? volumeScale : 1.0f),
                        oneShot, loop, pitch, m_runtime.clock().realTime,
                        player.sceneObject().name()});
    if (m_record.size() > kRecordLimit) {
        m_record.pop_front();
    }

    if (m_deviceOpen && frames > 0) {
        if (stream) {
            startMusic(*voice, loop);
        } else {
            startChunk(*voice, loop);
        }
    }
    m_voices.push_back(std::move(voice));
}

bool AudioSystem::musicChannelBusy() const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [](const auto& voice) { return voice->music != nullptr; });
}

void AudioSystem::startChunk(Voice& voice, bool loop) {
    // A streamed clip lands here only when the music channel is taken or it plays pitched;
    // then it is decoded whole, once. A mono clip is widened to the mixer's stereo for as long
    // as this voice plays it.
    if (voice.pitched.empty() && voice.clip->channels() != AudioClip::kChannels) {
        voice.pitched = voice.clip->samples();
    }
    const std::vector<int16_t>& samples =
        voice.pitched.empty() ? voice.clip->storedSamples() : voice.pitched;
    if (samples.empty()) {
        return;
    }
    voice.channel = freeChannel();
    auto* data = reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples.data()));
    voice.chunk = Mix_QuickLoad_RAW(data, static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    if (voice.channel >= 0 && voice.chunk != nullptr) {
        applyLoudness(voice, activeListener());
        Mix_PlayChannel(voice.channel, voice.chunk, loop ? -1 : 0);
    }
}

void AudioSystem::startMusic(Voice& voice, bool loop) {
    // The mixer reads the clip's file as it plays it; the voice keeps the clip alive meanwhile.
    // Its file passed AudioClip's checks as Ogg Vorbis: no other decoder is asked to take it.
    const std::vector<uint8_t>& file = voice.clip->encoded();
    voice.musicSource = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    voice.music =
        voice.musicSource != nullptr ? Mix_LoadMUSType_RW(voice.musicSource, MUS_OGG, 0) : nullptr;
    if (voice.music == nullptr) {
        Log::error("audio: cannot stream \"" + voice.clip->name() + "\": " + Mix_GetError());
        closeMusicSource(voice);
        return;
    }
    applyLoudness(voice, activeListener());
    if (Mix_PlayMusic(voice.music, loop ? -1 : 0) != 0) {
        Log::error("audio: cannot play \"" + voice.clip->name() + "\": " + Mix_GetError());
    }
}

void AudioSystem::endVoice(Voice& voice) {
    if (voice.channel >= 0) {
        Mix_HaltChannel(voice.channel);
        m_channelBusy[static_cast<size_t>(voice.channel)] = false;
        voice.channel = -1;
    }
    if (voice.chunk != nullptr) {
        Mix_FreeChunk(voice.chunk);
        voice.chunk = nullptr;
    }
    if (voice.music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(voice.music);
        voice.music = nullptr;
    }
    closeMusicSource(voice);
    voice.clip.reset();
}

void AudioSystem::closeMusicSource(Voice& voice) {
    if (voice.musicSource != nullptr) {
        SDL_RWclose(voice.musicSource);
        voice.musicSource = nullptr;
    }
}

void AudioSystem::stopVoices(const AudioPlayer& player) {
    for (auto& voice : m_voices) {
        if (voice->player.get() == &player) {
            endVoice(*voice);
        }
    }
    std::erase_if(m_voices, [](const auto& voice) { return voice->clip == nullptr; });
}

bool AudioSystem::isSounding(const AudioPlayer& player) const {
    const double now = m_runtime.clock().realTime;
    return std::any_of(m_voices.begin(), m_voices.end(), [&](const auto& voice) {
        return voice->player.get() == &player && now < voice->endTime;
    });
}

void AudioSystem::addListener(AudioListener& listener) {
    std::erase_if(m_listeners, [](const auto& known) { return known.expired(); });
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end()) {
        m_listeners.emplace_back(&listener);
    }
}

const AudioListener* AudioSystem::activeListener() const {
    for (const auto& listener : m_listeners) {
        if (listener && listener->isActiveAndEnabled()) {
            return listener.get();
        }
    }
    return nullptr;
}

bool AudioSystem::audible() const {
    return activeListener() != nullptr;
}

float AudioSystem::gainOf(const Voice& voice, const AudioListener* listener) const {
    const AudioPlayer* player = voice.player.get();
    if (player == nullptr || listener == nullptr) {
        return 0;
    }
    const Vec2 offset =
        worldPosition(player->sceneObject()) - worldPosition(listener->sceneObject());
    const float gain = player->volume() * voice.volumeScale * player->rolloffGain(offset.length());
    return std::clamp(gain, 0.0f, 1.0f);
}

void AudioSystem::applyLoudness(Voice& voice, const AudioListener* listener) {
    const int volume = static_cast<int>(std::lround(gainOf(voice, listener) * MIX_MAX_VOLUME));
    if (volume == voice.mixerVolume) {
        return;
    }
    voice.mixerVolume = volume;
    if (voice.channel >= 0) {
        Mix_Volume(voice.channel, volume);
    }
    if (voice.music != nullptr) {
        Mix_VolumeMusic(volume);
    }
}

float AudioSystem::loudness(const AudioPlayer& player) const {
    const double now = m_runtime.clock().realTime;
    const Voice* chosen = nullptr;
    for (const auto& voice : m_voices) {
        if (voice->player.get() == &player && now < voice->endTime &&
            (chosen == nullptr || chosen->oneShot)) {
            chosen = voice.get();
        }
    }
    return chosen != nullptr ? gainOf(*chosen, activeListener()) : 0.0f;
}

void AudioSystem::lateUpdate(Runtime& runtime) {
    const double now = runtime.clock().realTime;
    const AudioListener* listener = activeListener();
    for (auto& voice : m_voices) {
        if (!voice->player || now >= voice->endTime) {
            endVoice(*voice);
        } else {
            applyLoudness(*voice, listener);
        }
    }
    std::erase_if(m_voices, [](const auto& voice) { return voice->clip == nullptr; });
}

}  // namespace engine
