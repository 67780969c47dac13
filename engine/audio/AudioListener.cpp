/*
 * Registers a waking listener with its host's audio system, if there is one.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void AudioListener::awake() {
    if (AudioSystem* audio = AudioSystem::of(host())) {
        audio->addListener(*this);
    }
}

}  // namespace engine
