#pragma once

#include "engine/scene/Component.h"

namespace engine {

/// The receiver of all sound. Only while one listener is active and enabled is anything
/// heard; its position is where distances for roll-off are measured from.
class AudioListener : public Cloneable<AudioListener> {
protected:
    void awake() override;
};

}  // namespace engine
