/*
 * Keeps a player's settings in range and passes its play and stop requests to the host's
 * AudioSystem, which holds the sounding voices. Both ways of playing go through canPlay() first,
 * and do nothing when the host has no audio system. Disabling or destroying the player ends its
 * voices through stop().
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 4.0f;
}  // namespace

void AudioPlayer::setVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioPlayer::setPitch(float pitch) {
    m_pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioPlayer::setDistances(float minDistance, float maxDistance) {
    m_minDistance = std::max(minDistance, 0.0f);
    // Distances of 5 and 2 are stored as 5 and 5.001, which leaves rolloffGain() a span to divide
    // by.
    m_maxDistance = std::max(maxDistance, m_minDistance + 1e-3f);
}

float AudioPlayer::rolloffGain(float distance) const {
    if (m_rolloff == AudioRolloff::None || distance <= m_minDistance) {
        return 1.0f;
    }
    // With distances 10 and 50, a listener 20 away gives a fraction of 0.25 and a gain of 0.75;
    // past 50 the fraction exceeds 1 and the clamp yields 0.
    const float fraction = (distance - m_minDistance) / (m_maxDistance - m_minDistance);
    return std::clamp(1.0f - fraction, 0.0f, 1.0f);
}

bool AudioPlayer::canPlay(const char* operation, const AudioClip* clip) const {
    const std::string where = std::string("AudioPlayer on ") + sceneObject().name() + ": ";
    if (clip == nullptr) {
        Log::warning(where + operation + " without a clip");
        return false;
    }
    if (!isActiveAndEnabled()) {
        Log::warning(where + operation + " on a player that is not active and enabled");
        return false;
    }
    return true;
}

void AudioPlayer::play() {
    if (canPlay("play()", m_clip.get())) {
        if (AudioSystem* audio = AudioSystem::of(host())) {
            audio->startVoice(*this, m_clip, 1.0f, false);
        }
    }
}

void AudioPlayer::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (canPlay("playOneShot()", clip.get())) {
        if (AudioSystem* audio = AudioSystem::of(host())) {
            // A scale above 1 is let through, since gainOf() clamps only the final product: volume
            // 0.4 at scale 2 sounds at 0.8.
            audio->startVoice(*this, std::move(clip), std::max(volumeScale, 0.0f), true);
        }
    }
}

void AudioPlayer::stop() {
    // Reached also while the object is being torn down or detached, when it may have no scene.
    if (auto* audio = stageOf<AudioSystem>(host())) {
        audio->stopVoices(*this);
    }
}

bool AudioPlayer::isPlaying() const {
    const auto* audio = stageOf<AudioSystem>(host());
    return audio != nullptr && audio->isSounding(*this);
}

void AudioPlayer::onDisable() {
    stop();
}

void AudioPlayer::onDestroy() {
    stop();
}

}  // namespace engine
