// Sounds: the effects' WAV files in the streamed-assets folder and the music's Ogg Vorbis file
// in a bundle, and whatever else may sit under a sound's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerDevice.h"
#include "engine/log/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The mixer stays open on the silent driver for the whole run, as an App keeps it, rather
    // than opening for each input; refused inputs stay off the console.
    static const bool quiet = [] {
        engine::Log::setConsoleEnabled(false);
        return true;
    }();
    static const engine::ScopedMixer mixer(quiet);
    auto clip = engine::AudioClip::decode("fuzz", std::span<const uint8_t>(data, size));
    if (!clip) {
        return 0;
    }
    const engine::AudioClip& sound = *clip.value();
    if (sound.frameCount() == 0 || (sound.channels() != 1 && sound.channels() != 2)) {
        std::abort();
    }
    // A streamed clip is decoded whole when it plays pitched: that path must hold as well, give
    // the length the clip promised and stay within the decoded size a sound may have.
    const size_t samples = sound.storedSamples().size();
    if (samples != 0 && samples != sound.frameCount() * static_cast<size_t>(sound.channels())) {
        std::abort();
    }
    if (samples * sizeof(int16_t) > engine::SoundFormat::kMaxDecodedBytes) {
        std::abort();
    }
    return 0;
}
