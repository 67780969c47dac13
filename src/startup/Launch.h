#pragma once

#include <string>
#include <vector>

#include "core/LoadErrorNotice.h"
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

    /// What keeps the game from starting, in the words of the start-up notice: the font, the
    /// UI root, a table, the bundle manifest, a page bundle or a page template. Empty while
    /// the start-up goes well.
    std::vector<LoadErrorNotice::Problem> startupProblems();

protected:
    void awake() override;
    void start() override;

private:
    engine::Host& runtime() const;
    void bringUpManagers();
    /// Watches the start-up until the pages are up: tells the player, and the log, what did
    /// not load as soon as it is known (tables that are merely slow once they are overdue),
    /// takes the notice away should they arrive after all, and quits on Back or OK while the
    /// notice is up.
    engine::FrameTask watchStartup();
    engine::FrameTask markTablesOverdue();
    /// Takes the start-up backdrop away once the first page (the tip or the game page) is up.
    engine::FrameTask liftBackdropOnFirstPage();
    /// Shows once that nothing written this run will be kept, for a while after the first
    /// page is up.
    engine::FrameTask tellSettingsNotKept();
    static bool firstPageOpen();
    /// Whether every page the game needs has its visual.
    static bool pagesUp();
    void tableProblems(std::vector<LoadErrorNotice::Problem>& problems) const;
    static void templateProblems(std::vector<LoadErrorNotice::Problem>& problems);
    static void skinProblems(std::vector<LoadErrorNotice::Problem>& problems);
    static void logNew(const std::vector<LoadErrorNotice::Problem>& problems,
                       const std::vector<LoadErrorNotice::Problem>& known);

    bool m_tablesOverdue = false;
};
