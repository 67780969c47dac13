#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void AudioListener::awake() {
    AudioSystem::of(Runtime::instance()).addListener(*this);
}

}  // namespace engine
