#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioListener::awake() {
    AudioSystem::of(app()).addListener(*this);
}

}  // namespace engine
