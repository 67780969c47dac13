#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/assets/AssetDecoders.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerDevice.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

/// Holds the mixer for a decode: SDL_mixer decodes only into an open device's format. With an
/// App running, its audio system (the device's keeper) opens the device and keeps it for the
/// run, so that a series of decodes does not open and close it each time.
ScopedMixer mixerForDecoding() {
    AudioSystem* keeper = MixerDevice::keeper();
    if (keeper != nullptr) {
        keeper->openDevice();
    }
    return ScopedMixer(keeper == nullptr || keeper->headless());
}

/// The file's bytes as an SDL source, or an error naming the clip.
Result<SDL_RWops*> sourceOf(const std::string& name, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return Error{"sound \"" + name + "\": the file is too large to decode"};
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) {
        return Error{"sound \"" + name + "\": cannot read it: " + SDL_GetError()};
    }
    return source;
}

/// The bytes as an SDL source once `mixer` is open, or an error naming the clip; the source
/// may be read only while `mixer` stays open.
Result<SDL_RWops*> openSource(const std::string& name, std::span<const std::uint8_t> bytes,
                              ScopedMixer& mixer) {
    if (!mixer.open()) {
        return Error{"sound \"" + name + "\": no audio mixer to decode with (" +
                     MixerDevice::failure() + ")"};
    }
    return sourceOf(name, bytes);
}

/// Decodes every format SDL_mixer knows (WAV in all its encodings, OGG) straight into the open
/// device's format, which is the clip format.
Result<std::vector<int16_t>> decodeSamples(const std::string& name,
                                           std::span<const std::uint8_t> bytes) {
    ScopedMixer mixer = mixerForDecoding();
    auto source = openSource(name, bytes, mixer);
    if (!source.ok()) {
        return Error{source.error()};
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source.value(), 1);
    if (chunk == nullptr) {
        return Error{"sound \"" + name + "\": cannot decode it: " + Mix_GetError()};
    }
    std::vector<int16_t> samples(chunk->alen / sizeof(int16_t));
    if (!samples.empty()) {
        std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));
    }
    Mix_FreeChunk(chunk);
    return samples;
}

bool isOggFile(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kMagic[] = {'O', 'g', 'g', 'S'};
    return bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) == 0;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples)
    : Asset(std::move(name)), m_samples(std::move(samples)) {
    // A stray last sample of an odd count would shift the channels of everything after it.
    m_samples.resize(m_samples.size() - m_samples.size() % kChannels);
    m_frames = m_samples.size() / kChannels;
    m_decodeTried = true;
}

AudioClip::AudioClip(StreamedTag, std::string name, std::vector<uint8_t> encoded, size_t frames)
    : Asset(std::move(name)), m_encoded(std::move(encoded)), m_frames(frames) {}

Result<std::shared_ptr<AudioClip>> AudioClip::decode(std::string name,
                                                     std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return Error{"sound \"" + name + "\": the file is empty"};
    }
    if (isOggFile(bytes)) {
        return decodeStreamed(std::move(name), bytes);
    }
    auto samples = decodeSamples(name, bytes);
    if (!samples.ok()) {
        return Error{samples.error()};
    }
    if (samples.value().size() < static_cast<size_t>(kChannels)) {
        return Error{"sound \"" + name + "\": the file holds no samples"};
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(samples.value()));
}

Result<std::shared_ptr<AudioClip>> AudioClip::decodeStreamed(std::string name,
                                                             std::span<const std::uint8_t> bytes) {
    // Only the headers are read here: the length comes from the stream's last granule
    // position, which excludes the encoder's pre-roll and padding.
    ScopedMixer mixer = mixerForDecoding();
    auto source = openSource(name, bytes, mixer);
    if (!source.ok()) {
        return Error{source.error()};
    }
    Mix_Music* music = Mix_LoadMUS_RW(source.value(), 1);
    if (music == nullptr) {
        return Error{"sound \"" + name + "\": cannot decode it: " + Mix_GetError()};
    }
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    const auto frames = seconds > 0 ? static_cast<size_t>(std::llround(seconds * kSampleRate)) : 0;
    if (frames == 0) {
        return Error{"sound \"" + name + "\": the file holds no samples"};
    }
    return std::make_shared<AudioClip>(StreamedTag{}, std::move(name),
                                       std::vector<uint8_t>(bytes.begin(), bytes.end()), frames);
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (!m_decodeTried) {
        m_decodeTried = true;
        auto decoded = decodeSamples(name(), m_encoded);
        if (decoded.ok()) {
            m_samples = std::move(decoded.value());
            // The stream's length rules: a damaged tail decodes short and is padded silent.
            m_samples.resize(m_frames * kChannels, 0);
        } else {
            Log::error(decoded.error());
        }
    }
    return m_samples;
}

void AudioClip::registerAsAssetDecoder() {
    AssetDecoders::setAudioDecoder(
        [](std::string name, std::vector<uint8_t> bytes) -> Result<std::shared_ptr<Asset>> {
            auto clip = decode(std::move(name), bytes);
            if (!clip.ok()) {
                return Error{clip.error()};
            }
            return std::shared_ptr<Asset>(std::move(clip.value()));
        });
}

}  // namespace engine
