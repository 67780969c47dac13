#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/AssetDecoders.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerDevice.h"
#include "engine/audio/SoundFormat.h"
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

/// The bytes as an SDL source once `mixer` is open, or an error naming the clip; the source
/// may be read only while `mixer` stays open, and its opener closes it.
Result<SDL_RWops*> openSource(const std::string& name, std::span<const std::uint8_t> bytes,
                              ScopedMixer& mixer) {
    if (!mixer.open()) {
        return Error{"sound \"" + name + "\": no audio mixer to decode with (" +
                     MixerDevice::failure() + ")"};
    }
    // The size is within SoundFormat::kMaxFileBytes, checked before anything is decoded.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) {
        return Error{"sound \"" + name + "\": cannot read it: " + SDL_GetError()};
    }
    return source;
}

/// A WAV file's PCM samples at the clip rate, at the file's own channel count. SDL's converter
/// does what the mixer would do to them, without a device; no other decoder sees the file.
Result<std::vector<int16_t>> decodeWav(const std::string& name, std::span<const std::uint8_t> bytes,
                                       const SoundFormat& format) {
    const std::span<const std::uint8_t> data =
        bytes.subspan(format.dataOffset(), format.dataBytes());
    SDL_AudioCVT converter;
    const int built = SDL_BuildAudioCVT(
        &converter, format.bitsPerSample() == 8 ? AUDIO_U8 : AUDIO_S16LSB,
        static_cast<Uint8>(format.channels()), static_cast<int>(format.sampleRate()), AUDIO_S16SYS,
        static_cast<Uint8>(format.channels()), AudioClip::kSampleRate);
    if (built < 0) {
        return Error{"sound \"" + name + "\": cannot decode it: " + SDL_GetError()};
    }
    std::vector<std::uint8_t> buffer(data.size() *
                                     static_cast<size_t>(std::max(converter.len_mult, 1)));
    std::memcpy(buffer.data(), data.data(), data.size());
    size_t converted = data.size();
    if (built == 1) {
        converter.buf = buffer.data();
        converter.len = static_cast<int>(data.size());
        if (SDL_ConvertAudio(&converter) != 0) {
            return Error{"sound \"" + name + "\": cannot decode it: " + SDL_GetError()};
        }
        converted = static_cast<size_t>(converter.len_cvt);
    }
    std::vector<int16_t> samples(converted / sizeof(int16_t));
    // A frame or two can resample to none at all, which leaves nothing to copy.
    if (!samples.empty()) {
        std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(int16_t));
    }
    return samples;
}

/// An Ogg Vorbis file's samples, decoded whole into the open device's format (stereo). Its
/// headers were checked: SDL_mixer takes a file that begins with an Ogg page to its Ogg
/// decoder alone.
Result<std::vector<int16_t>> decodeOggWhole(const std::string& name,
                                            std::span<const std::uint8_t> bytes) {
    ScopedMixer mixer = mixerForDecoding();
    auto source = openSource(name, bytes, mixer);
    if (!source.ok()) {
        return Error{source.error()};
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source.value(), 0);
    SDL_RWclose(source.value());
    if (chunk == nullptr) {
        return Error{"sound \"" + name + "\": cannot decode it: " + Mix_GetError()};
    }
    const auto* stereo = reinterpret_cast<const int16_t*>(chunk->abuf);
    std::vector<int16_t> samples(stereo, stereo + chunk->alen / sizeof(int16_t));
    Mix_FreeChunk(chunk);
    return samples;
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
    auto format = SoundFormat::read(bytes);
    if (!format.ok()) {
        return Error{"sound \"" + name + "\": cannot decode it: " + format.error()};
    }
    if (format->maxFrames() == 0) {
        return Error{"sound \"" + name + "\": the file holds no samples"};
    }
    if (format->container() == SoundFormat::Container::OggVorbis) {
        return decodeStreamed(std::move(name), bytes);
    }
    auto samples = decodeWav(name, bytes, format.value());
    if (!samples.ok()) {
        return Error{samples.error()};
    }
    const int channels = format->channels();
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
    Mix_Music* music = Mix_LoadMUSType_RW(source.value(), MUS_OGG, 0);
    const double seconds = music != nullptr ? Mix_MusicDuration(music) : 0;
    if (music != nullptr) {
        Mix_FreeMusic(music);
    }
    SDL_RWclose(source.value());
    if (music == nullptr) {
        return Error{"sound \"" + name + "\": cannot decode it: " + Mix_GetError()};
    }
    const auto frames = seconds > 0 ? std::llround(seconds * kSampleRate) : 0;
    if (frames <= 0) {
        return Error{"sound \"" + name + "\": the file holds no samples"};
    }
    return std::make_shared<AudioClip>(StreamedTag{}, std::move(name),
                                       std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                       static_cast<size_t>(frames));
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
        auto decoded = decodeOggWhole(name(), m_encoded);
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
