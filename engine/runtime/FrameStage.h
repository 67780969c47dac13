#pragma once

#include "engine/scene/Host.h"

namespace engine {

class Runtime;

/// A subsystem that takes part in every frame (input, tweens, audio, drawing). The App calls
/// the stages in the order they were added, at fixed points of the frame. Stages that need the
/// platform's window or its events get them from the App directly, not through this interface.
class FrameStage : public HostStage {
public:
    /// Start of the frame: gather input and send GUI events.
    virtual void beginFrame(Runtime& /*runtime*/) {}
    /// After components and frame tasks have run: advance animations.
    virtual void lateUpdate(Runtime& /*runtime*/) {}
    /// Draw the frame.
    virtual void draw(Runtime& /*runtime*/) {}
};

}  // namespace engine
