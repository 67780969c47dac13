#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The frames that drew each swipe of a game, read from what the program wrote with --trace
/// and --frame-cpu, in the order written:
///
///     trace: swipe left | 2 0 0 0 | 0 0 0 0 | 2 2 0 0 | 0 0 0 0 | score 0
///     frame drawn at 3277 ms cpu 0.588 ms
///
/// A swipe's frames are the run of drawn frames that starts with the first one after its
/// trace line and goes on while they follow each other without a pause; what is drawn after
/// a pause (a timer, a banner) is not the swipe's. A swipe counts when
///   - it is not the run's first (that one loads the tiles' pictures: a first use, not a
///     swipe in a running game),
///   - it changed the board (a swipe that moves nothing draws nothing to measure), and
///   - it started from a settled board: the drawing paused between the last swipe's first
///     frame and this one's, so no earlier animation was still running and its result was not
///     on screen.
class SwipeFrames {
public:
    /// Drawn frames closer together than this belong to one run of frames.
    static constexpr double kPauseMs = 100;

    /// One drawn frame: when it ended, in milliseconds since the program started, and the
    /// main thread's CPU time it took.
    struct Frame {
        double atMs = 0;
        double cpuMs = 0;
    };

    /// Reads the lines of one run of the game; other lines are skipped. Several runs may be
    /// read one after the other.
    void read(std::string_view text);

    /// Swipes seen, and how many were left out and why.
    int swipes() const { return m_swipes; }
    int unmoved() const { return m_unmoved; }
    int unsettled() const { return m_unsettled; }
    /// Swipes that changed the board but drew no frame: the picture missed a move.
    int undrawn() const { return m_undrawn; }
    /// The counted swipes' frames, all together, and the first frame of each (the one that
    /// takes the input and starts the animation).
    const std::vector<double>& frameCpuMs() const { return m_frameCpuMs; }
    const std::vector<double>& firstFrameCpuMs() const { return m_firstFrameCpuMs; }
    /// Frames drawn for each counted swipe.
    const std::vector<double>& framesPerSwipe() const { return m_framesPerSwipe; }

    /// The value at `fraction` (0 to 1) of the sorted values, as the floor reports its
    /// percentiles (the element at fraction x count, the last one at most); -1 when empty.
    static double percentile(std::vector<double> values, double fraction);

private:
    struct Swipe {
        std::string board;
        /// The first of its run.
        bool warmUp = false;
        bool moved = false;
        bool settled = false;
        /// Its run of frames is over: a pause came.
        bool ended = false;
        std::vector<Frame> frames;
    };

    void startSwipe(std::string board);
    void addFrame(const Frame& frame);
    void finishSwipe();

    bool m_inSwipe = false;
    Swipe m_swipe;
    std::string m_lastBoard;
    double m_lastFrameMs = -1;
    /// The drawing paused since the last swipe's first frame (or since the run began).
    bool m_pauseSinceSwipe = true;
    int m_swipes = 0;
    int m_runSwipes = 0;  // swipes of the run being read
    int m_unmoved = 0;
    int m_unsettled = 0;
    int m_undrawn = 0;
    std::vector<double> m_frameCpuMs;
    std::vector<double> m_firstFrameCpuMs;
    std::vector<double> m_framesPerSwipe;
};
