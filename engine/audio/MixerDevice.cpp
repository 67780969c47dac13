#include "engine/audio/MixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// A sound starts on the block after its play call, and the device holds about two blocks:
// 256 frames (5.8 ms) keep a move's sound within a frame or two of its picture. The mixer
// wakes once per block, which it can afford as it only sums what is ready: the music is
// decoded ahead, away from the device (see MusicWorker).
constexpr int kChunkFrames = 256;
constexpr int kInitialChannels = 32;

int g_users = 0;
bool g_open = false;
std::string g_failure;
AudioSystem* g_keeper = nullptr;

#if defined(__linux__) && !defined(__ANDROID__)
/// The shape of libasound's error handler (snd_lib_error_handler_t), named here so that the
/// build needs no ALSA headers for one function.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void ignoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

/// libasound writes each step of a failed device open to stderr by itself: on a machine with
/// no sound card, eight "ALSA lib ..." lines before the game's own one, which already says
/// what SDL reports of the failure. Its handler is set through the library SDL uses (the
/// same loaded copy), which stays loaded for the handler's sake.
void silenceAlsaLibrary() {
    static bool silenced = false;
    if (silenced) {
        return;
    }
    silenced = true;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    if (auto setHandler =
            reinterpret_cast<AlsaSetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
        setHandler(&ignoreAlsaMessage);
    }
}
#else
void silenceAlsaLibrary() {}
#endif

/// Opens SDL audio and the mixer on the driver SDL chooses (or the one forced by a hint).
bool openMixer() {
    silenceAlsaLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_failure = SDL_GetError();
        return false;
    }
    // No format changes allowed: clips are decoded into the device format and played as they
    // are, so it must be the clip format; SDL converts for the hardware behind the scenes.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels,
                            kChunkFrames, nullptr, 0) != 0) {
        g_failure = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // OGG support is loaded on demand by SDL_mixer; without it only WAV decodes.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        Log::warning(std::string("audio: OGG decoding is unavailable: ") + Mix_GetError());
    }
    Mix_AllocateChannels(kInitialChannels);
    g_failure.clear();
    return true;
}

/// Opens the mixer with the silent driver, overriding SDL_AUDIODRIVER for this one attempt.
bool openDummyMixer() {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = openMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return opened;
}

}  // namespace

AudioSystem* MixerDevice::keeper() {
    return g_keeper;
}

void MixerDevice::setKeeper(AudioSystem* keeper) {
    g_keeper = keeper;
}

bool MixerDevice::acquire(bool preferDummy) {
    g_users += 1;
    if (g_users > 1) {
        return g_open;
    }
    const bool driverNamed = std::getenv("SDL_AUDIODRIVER") != nullptr;
    if (preferDummy && !driverNamed) {
        g_open = openDummyMixer();
    } else {
        g_open = openMixer();
        if (!g_open) {
            Log::warning("audio: no sound device (" + g_failure + "); the game plays silently");
            g_open = openDummyMixer();
        }
    }
    if (!g_open) {
        Log::error("audio: cannot open even the silent audio driver: " + g_failure);
    }
    return g_open;
}

void MixerDevice::release() {
    if (g_users == 0) {
        return;
    }
    g_users -= 1;
    if (g_users == 0 && g_open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_open = false;
    }
}

bool MixerDevice::isOpen() {
    return g_open;
}

std::string MixerDevice::driverName() {
    const char* name = g_open ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

const std::string& MixerDevice::failure() {
    return g_failure;
}

}  // namespace engine
