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

/// Decodes every format SDL_mixer knows (WAV in all its encodings, OGG) into the open device's
/// format (stereo), then keeps `channels` of them: a mono file keeps only its left side, which
/// is its one channel copied.
Result<std::vector<int16_t>> decodeSamples(const std::string& name,
                                           std::span<const std::uint8_t> bytes, int channels) {
    ScopedMixer mixer = mixerForDecoding();
    auto source = openSource(name, bytes, mixer);
    if (!source.ok()) {
        return Error{source.error()};
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source.value(), 1);
    if (chunk == nullptr) {
        return Error{"sound \"" + name + "\": cannot decode it: " + Mix_GetError()};
    }
    const size_t stereoCount = chunk->alen / sizeof(int16_t);
    const size_t stride = static_cast<size_t>(AudioClip::kChannels / channels);
    std::vector<int16_t> samples(stereoCount / stride);
    const auto* stereo = reinterpret_cast<const int16_t*>(chunk->abuf);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = stereo[i * stride];
    }
    Mix_FreeChunk(chunk);
    return samples;
}

std::uint32_t littleEndian(std::span<const std::uint8_t> bytes, size_t at, size_t size) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

/// The channel count a WAV file's "fmt " chunk names, or 0 when it has none that is readable.
int wavChannelCount(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return 0;
    }
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const size_t size = littleEndian(bytes, at + 4, 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            return at + 12 <= bytes.size() ? static_cast<int>(littleEndian(bytes, at + 10, 2)) : 0;
        }
        at += 8 + size + size % 2;  // chunks are padded to an even size
    }
    return 0;
}

bool isOggFile(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kMagic[] = {'O', 'g', 'g', 'S'};
    return bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) == 0;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels)
    : Asset(std::move(name)),
      m_channels(channels == 1 ? 1 : kChannels),
      m_samples(std::move(samples)) {
    // A stray last sample of an odd count would shift the channels of everything after it.
    const auto stored = static_cast<size_t>(m_channels);
    m_samples.resize(m_samples.size() - m_samples.size() % stored);
    m_frames = m_samples.size() / stored;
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
    const int channels = wavChannelCount(bytes) == 1 ? 1 : kChannels;
    auto samples = decodeSamples(name, bytes, channels);
    if (!samples.ok()) {
        return Error{samples.error()};
    }
    if (samples.value().size() < static_cast<size_t>(channels)) {
        return Error{"sound \"" + name + "\": the file holds no samples"};
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(samples.value()), channels);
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

std::vector<int16_t> AudioClip::samples() const {
    const std::vector<int16_t>& stored = storedSamples();
    if (m_channels == kChannels) {
        return stored;
    }
    std::vector<int16_t> stereo(stored.size() * kChannels);
    for (size_t i = 0; i < stored.size(); ++i) {
        stereo[i * kChannels] = stored[i];
        stereo[i * kChannels + 1] = stored[i];
    }
    return stereo;
}

const std::vector<int16_t>& AudioClip::storedSamples() const {
    if (!m_decodeTried) {
        m_decodeTried = true;
        auto decoded = decodeSamples(name(), m_encoded, kChannels);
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
