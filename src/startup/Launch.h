#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/FrameTask.h"

namespace engine {
class Host;
}

/// The start-up component on the first scene's start-up object. When created it sets the
/// frame rate and the render resolution; on its first frame it brings up the managers, the
/// pool and sound roots and the UI root, keeps its object across scenes, attaches the channel
/// adapter and starts loading the tables (the game flow takes over from there).
class Launch : public engine::Component {
public:
    /// Chosen render width and height in pixels; 0 until chosen.
    int scaleWidth = 0;
    int scaleHeight = 0;
    /// Set once the render-resolution step has run.
    bool tick = false;

    /// Picks the render resolution for the screen's current size: the design size widened
    /// (or heightened) to the screen's shape, applied only when the screen is wider than it.
    /// On a desktop this sets the renderer's logical size; the display mode never changes.
    void setDesignContentScale();

    /// Frames per second the game aims at.
    static constexpr int kFrameRate = 60;
    /// Seconds of game time the tables get to load before the player is told what is missing.
    static constexpr double kTableWaitSeconds = 3;

protected:
    void awake() override;
    void start() override;

private:
    engine::Host& runtime() const;
    void bringUpManagers();
    /// Tells the player, and the log, which tables have not loaded once they are overdue, and
    /// takes the notice away should they arrive after all.
    engine::FrameTask watchTables();
};
