/*
 * Turns play requests into voices, hands their samples or stream to the mixer, and tracks when
 * each one ends. startVoice() builds a voice, times it by the runtime's clock and passes it to
 * startSamples() or startMusic(); lateUpdate() then refreshes its gain until it runs out. The
 * timing does not depend on a device, so voices start, sound and end the same way when none could
 * be opened. endVoice() detaches a voice from the mixer and clears its clip, and a null clip is
 * the mark by which ended voices are later swept from the list.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/MixerDevice.h"
#include "engine/audio/MusicStream.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

/// The object's origin in world space.
Vec2 worldPosition(const SceneObject& object) {
    Affine2 toWorld;
    // Walks from the object to the root; each parent's transform goes on the left, so the object's
    // own is applied first.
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
    // Rounds down, so the last read position stays below inFrames: 1000 frames at pitch 2 give
    // 500, the last read at 998. A very short clip can come out empty, as 3 frames at pitch 4 do.
    const auto outFrames = static_cast<size_t>(static_cast<double>(inFrames) / pitch);
    std::vector<int16_t> out(outFrames * AudioClip::kChannels);
    for (size_t frame = 0; frame < outFrames; ++frame) {
        const double position = static_cast<double>(frame) * pitch;
        const auto first = static_cast<size_t>(position);
        // The last input frame has no successor and is blended with itself: 1000 frames at pitch
        // 0.5 end at position 999.5, where both indexes are 999.
        const size_t second = std::min(first + 1, inFrames - 1);
        const double weight = position - static_cast<double>(first);
        for (int channel = 0; channel < AudioClip::kChannels; ++channel) {
            const double a = in[first * AudioClip::kChannels + channel];
            const double b = in[second * AudioClip::kChannels + channel];
            // At pitch 1.5, output frame 1 reads position 1.5, so samples 100 and 200 give 150. A
            // blend of two 16-bit values stays between them, so the cast cannot overflow.
            out[frame * AudioClip::kChannels + channel] =
                static_cast<int16_t>(std::lround(a + (b - a) * weight));
        }
    }
    return out;
}

}  // namespace

/// A sound in progress: its clip (kept alive while it plays, even if its owner lets go of it),
/// the samples the mixer reads, and its voice in the mixer (0 without a device).
struct AudioSystem::Voice {
    // Weak, so a voice can outlive its player; lateUpdate() ends it once the player is gone.
    Weak<AudioPlayer> player;
    std::shared_ptr<const AudioClip> clip;
    /// Stereo samples made for this voice when it plays pitched; empty when the mixer reads
    /// the clip's own.
    std::vector<int16_t> pitched;
    SoundMixer::VoiceId mixed = 0;
    /// A streamed clip playing as the music instead of a mixer voice.
    std::unique_ptr<MusicStream> music;
    /// The gain last given to the mixer, -1 before the first: it is set again only when it
    /// changes, since each setting takes the mixer's lock, which the device thread holds
    /// while it mixes a block.
    float mixerGain = -1;
    float volumeScale = 1.0f;
    bool oneShot = false;
    // On the clock's realTime scale; infinity for a loop, which ends only by being stopped,
    // replaced or losing its player.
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
    // Lets clip decoding find this system and open the device through it, possibly before the
    // first sound plays.
    MixerDevice::setKeeper(this);
}

AudioSystem::~AudioSystem() {
    // Another system may have become keeper since; its registration must stay.
    if (MixerDevice::keeper() == this) {
        MixerDevice::setKeeper(nullptr);
    }
    if (m_deviceOpen) {
        // Once this returns the device thread no longer reads the mixer or its voices.
        Mix_HookMusic(nullptr, nullptr);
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

// Tries once and remembers the answer, so a failed device is not tried again at every sound.
bool AudioSystem::openDevice() {
    if (m_deviceTried) {
        return m_deviceOpen;
    }
    m_deviceTried = true;
    m_deviceOpen = MixerDevice::acquire(m_runtime.headless());
    if (m_deviceOpen) {
        // The whole mix is ours: SDL_mixer's own channels would sum in 16 bits and clip.
        Mix_HookMusic(&SoundMixer::mixCallback, &m_mixer);
    }
    return m_deviceOpen;
}

void AudioSystem::startVoice(AudioPlayer& player, std::shared_ptr<const AudioClip> clip,
                             float volumeScale, bool oneShot) {
    openDevice();
    // The player's earlier play() voice ends before the new one is set up. If it held the music,
    // musicBusy() below is then false and the new clip can stream.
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
    // The mixer has one music slot, and a stream is played at its own speed, so a pitched or
    // one-shot play uses decoded samples instead.
    const bool stream = voice->clip->streamed() && !oneShot && !pitched && !musicBusy();
    if (pitched) {
        voice->pitched = resampled(*voice->clip, pitch);
    }
    // Counts frames after pitching, so the end time follows the speed: 88200 frames last 2 seconds
    // at pitch 1, but 1 second at pitch 2.
    const size_t frames =
        pitched ? voice->pitched.size() / AudioClip::kChannels : voice->clip->frameCount();
    const double seconds = static_cast<double>(frames) / AudioClip::kSampleRate;
    voice->endTime =
        loop ? std::numeric_limits<double>::infinity() : m_runtime.clock().realTime + seconds;

    // Recorded whether or not a device is open; the oldest entry goes once the limit is passed.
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
            startSamples(*voice, loop);
        }
    }
    m_voices.push_back(std::move(voice));
}

bool AudioSystem::musicBusy() const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [](const auto& voice) { return voice->music != nullptr; });
}

void AudioSystem::startSamples(Voice& voice, bool loop) {
    // A streamed clip lands here only when the music is taken or it plays pitched; then it is
    // decoded whole, once.
    const std::vector<int16_t>& samples =
        voice.pitched.empty() ? voice.clip->storedSamples() : voice.pitched;
    // Pitched samples are always stereo, since resampled() starts from the clip's stereo form,
    // even for a mono clip.
    const int channels = voice.pitched.empty() ? voice.clip->channels() : AudioClip::kChannels;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // A clip that failed to decode has no samples; its voice stays silent but still counts as
    // sounding until its end time.
    if (frames == 0) {
        return;
    }
    voice.mixerGain = gainOf(voice, activeListener());
    voice.mixed = m_mixer.add(samples.data(), frames, channels, voice.mixerGain, loop);
}

void AudioSystem::startMusic(Voice& voice, bool loop) {
    auto stream = MusicStream::open(voice.clip, loop);
    if (!stream.ok()) {
        Log::error("audio: cannot stream \"" + voice.clip->name() + "\": " + stream.error());
        return;
    }
    voice.music = std::move(stream.value());
    voice.mixerGain = gainOf(voice, activeListener());
    m_mixer.setMusic(voice.music.get(), voice.mixerGain);
}

// Detaches from the mixer before freeing, because the mixer reads the samples and the stream
// through plain pointers. Calling it twice does no harm; the caller removes the voice from the
// list.
void AudioSystem::endVoice(Voice& voice) {
    if (voice.mixed != 0) {
        m_mixer.remove(voice.mixed);
        voice.mixed = 0;
    }
    if (voice.music != nullptr) {
        m_mixer.setMusic(nullptr, 0);
        voice.music.reset();
    }
    voice.clip.reset();
}

void AudioSystem::stopVoices(const AudioPlayer& player) {
    for (auto& voice : m_voices) {
        if (voice->player.get() == &player) {
            endVoice(*voice);
        }
    }
    std::erase_if(m_voices, [](const auto& voice) { return voice->clip == nullptr; });
}

// Goes by the clock, so a voice past its end no longer counts even before lateUpdate() sweeps it.
bool AudioSystem::isSounding(const AudioPlayer& player) const {
    const double now = m_runtime.clock().realTime;
    return std::any_of(m_voices.begin(), m_voices.end(), [&](const auto& voice) {
        return voice->player.get() == &player && now < voice->endTime;
    });
}

void AudioSystem::addListener(AudioListener& listener) {
    // Drops listeners that are gone, so the list does not grow as they come and go.
    std::erase_if(m_listeners, [](const auto& known) { return known.expired(); });
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end()) {
        m_listeners.emplace_back(&listener);
    }
}

// With several active listeners, the one registered first is used.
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

// With no listener the gain is 0, but the voice runs on and is heard again when one returns.
// Otherwise the factors multiply: volume 0.5, scale 0.8 and roll-off 0.5 give 0.2.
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
    const float gain = gainOf(voice, listener);
    if (gain == voice.mixerGain) {
        return;
    }
    voice.mixerGain = gain;
    if (voice.mixed != 0) {
        m_mixer.setGain(voice.mixed, gain);
    }
    if (voice.music != nullptr) {
        m_mixer.setMusicGain(gain);
    }
}

float AudioSystem::loudness(const AudioPlayer& player) const {
    const double now = m_runtime.clock().realTime;
    const Voice* chosen = nullptr;
    for (const auto& voice : m_voices) {
        // Prefers the play() voice: a one-shot is replaced by whatever sounding voice follows, a
        // play() voice by none. With one-shots only, the newest is chosen.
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
            if (voice->music != nullptr) {
                voice->music->frame();
            }
        }
    }
    // Removal waits until the loop is over, since erasing inside it would invalidate its
    // iterators.
    std::erase_if(m_voices, [](const auto& voice) { return voice->clip == nullptr; });
}

}  // namespace engine
