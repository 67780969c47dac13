#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <limits>

#include "engine/assets/AssetDecoders.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerDevice.h"
#include "engine/runtime/Runtime.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples)
    : Asset(std::move(name)), m_samples(std::move(samples)) {
    // A stray last sample of an odd count would shift the channels of everything after it.
    m_samples.resize(m_samples.size() - m_samples.size() % kChannels);
}

Result<std::shared_ptr<AudioClip>> AudioClip::decode(std::string name,
                                                     std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return Error{"sound \"" + name + "\": the file is empty"};
    }
    // SDL_mixer decodes every format it knows (WAV in all its encodings, OGG) straight into
    // the open device's format, which is the clip format.
    // With an App running, its audio system opens the device and keeps it for the run, so
    // that a series of decodes does not open and close it each time.
    Runtime* runtime = Runtime::current();
    if (runtime != nullptr) {
        AudioSystem::of(*runtime).openDevice();
    }
    ScopedMixer mixer(runtime == nullptr || runtime->headless());
    if (!mixer.open()) {
        return Error{"sound \"" + name + "\": no audio mixer to decode with (" +
                     MixerDevice::failure() + ")"};
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return Error{"sound \"" + name + "\": the file is too large to decode"};
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = source != nullptr ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (chunk == nullptr) {
        return Error{"sound \"" + name + "\": cannot decode it: " + Mix_GetError()};
    }
    std::vector<int16_t> samples(chunk->alen / sizeof(int16_t));
    if (!samples.empty()) {
        std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));
    }
    Mix_FreeChunk(chunk);
    if (samples.size() < static_cast<size_t>(kChannels)) {
        return Error{"sound \"" + name + "\": the file holds no samples"};
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(samples));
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
