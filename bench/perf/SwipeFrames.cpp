#include "SwipeFrames.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view kSwipePrefix = "trace: swipe ";

/// The board and score of a swipe line ("| 2 0 0 0 | ... | score 4"), without its direction;
/// empty when the line is not a swipe's.
std::string boardOf(std::string_view line) {
    if (!line.starts_with(kSwipePrefix)) {
        return {};
    }
    const size_t board = line.find(" |", kSwipePrefix.size());
    return board == std::string_view::npos ? std::string() : std::string(line.substr(board));
}

/// Whether `line` is a drawn frame's line, read into `frame`.
bool readFrame(const std::string& line, SwipeFrames::Frame& frame) {
    char end = 0;
    return std::sscanf(line.c_str(), "frame drawn at %lf ms cpu %lf m%c", &frame.atMs, &frame.cpuMs,
                       &end) == 3 &&
           end == 's';
}

}  // namespace

void SwipeFrames::read(std::string_view text) {
    // A run of its own: its clock starts again and its first swipe is a warm-up.
    m_runSwipes = 0;
    m_lastFrameMs = -1;
    m_pauseSinceSwipe = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string line(text.substr(start, end - start));
        start = end + 1;
        Frame frame;
        if (std::string board = boardOf(line); !board.empty()) {
            startSwipe(std::move(board));
        } else if (readFrame(line, frame)) {
            addFrame(frame);
        }
    }
    finishSwipe();
}

void SwipeFrames::startSwipe(std::string board) {
    finishSwipe();
    m_swipes += 1;
    m_runSwipes += 1;
    m_inSwipe = true;
    m_swipe = Swipe{};
    m_swipe.warmUp = m_runSwipes == 1;
    // The first swipe has nothing to compare with; it is left out as the warm-up anyway.
    m_swipe.moved = !m_swipe.warmUp && board != m_lastBoard;
    m_swipe.board = std::move(board);
}

void SwipeFrames::addFrame(const Frame& frame) {
    const bool afterPause = m_lastFrameMs < 0 || frame.atMs - m_lastFrameMs >= kPauseMs;
    m_lastFrameMs = frame.atMs;
    if (m_inSwipe && m_swipe.frames.empty()) {
        // Settled when the drawing paused since the last swipe's first frame: its animation
        // was over. A frame or two drawn after that pause (the press closing a talk bubble)
        // belong to neither swipe.
        m_swipe.settled = m_pauseSinceSwipe || afterPause;
        m_pauseSinceSwipe = false;
        m_swipe.frames.push_back(frame);
        return;
    }
    m_pauseSinceSwipe = m_pauseSinceSwipe || afterPause;
    if (!m_inSwipe || m_swipe.ended) {
        return;
    }
    if (afterPause) {
        m_swipe.ended = true;
        return;
    }
    m_swipe.frames.push_back(frame);
}

void SwipeFrames::finishSwipe() {
    if (!m_inSwipe) {
        return;
    }
    m_inSwipe = false;
    m_lastBoard = m_swipe.board;
    if (m_swipe.warmUp) {
        return;
    }
    if (!m_swipe.moved) {
        m_unmoved += 1;
        return;
    }
    if (m_swipe.frames.empty()) {
        m_undrawn += 1;
        return;
    }
    if (!m_swipe.settled) {
        m_unsettled += 1;
        return;
    }
    m_firstFrameCpuMs.push_back(m_swipe.frames.front().cpuMs);
    for (const Frame& frame : m_swipe.frames) {
        m_frameCpuMs.push_back(frame.cpuMs);
    }
    m_framesPerSwipe.push_back(static_cast<double>(m_swipe.frames.size()));
}

double SwipeFrames::percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size()));
    return values[std::min(values.size() - 1, index)];
}
