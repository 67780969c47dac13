#pragma once

union SDL_Event;

namespace engine {

class Runtime;

/// A subsystem that takes part in every frame (input, tweens, audio, drawing). The App calls
/// the stages in the order they were added, at fixed points of the frame.
class FrameStage {
public:
    virtual ~FrameStage() = default;
    /// Each SDL event of a windowed run, before the frame's input is gathered.
    virtual void onSdlEvent(Runtime& /*runtime*/, const SDL_Event& /*event*/) {}
    /// Start of the frame: gather input and send GUI events.
    virtual void beginFrame(Runtime& /*runtime*/) {}
    /// After components and frame tasks have run: advance animations.
    virtual void lateUpdate(Runtime& /*runtime*/) {}
    /// Draw the frame; `presentNeeded` tells whether anything drew.
    virtual void draw(Runtime& /*runtime*/) {}
};

}  // namespace engine
