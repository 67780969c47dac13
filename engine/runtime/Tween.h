#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Object.h"

namespace engine {

/// How a tween's loops repeat: from the start again, or back and forth.
enum class LoopMode { Restart, Yoyo };

/// The shape of a tween's progress over one loop.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

/// One running animation of a value from where it was to a target over a duration on game
/// time, for a number of loops (-1: for ever), ending with an optional callback. It stops
/// by itself when its target is destroyed. Made by the TweenStage.
class Tween {
public:
    /// Applies the eased progress from 0 (start value) to 1 (target value).
    using Apply = std::function<void(float progress)>;

    /// A tween of `target` (it stops when the target is destroyed) over `duration` seconds.
    Tween(const Object& target, float duration, Apply apply);

    /// Sets the loop count (-1: endless) and how the loops repeat.
    Tween& setLoops(int loops, LoopMode mode = LoopMode::Restart);
    /// Sets the shape of each loop's progress.
    Tween& setEase(Ease ease);
    /// Called once when the last loop ends (not when the tween is killed).
    Tween& onComplete(std::function<void()> callback);

    /// The loop count (-1: endless).
    int loops() const { return m_loops; }
    /// Seconds per loop.
    float duration() const { return m_duration; }
    /// Whether the last loop ended.
    bool finished() const { return m_finished; }
    /// Whether it was stopped before its end (or its target went away).
    bool killed() const { return m_killed; }
    /// Whether the tween animates this object.
    bool targets(const Object& object) const;

    /// Advances by game seconds; returns false once it is over.
    bool advance(float seconds);
    /// Stops it; with `complete` it jumps to its end value and calls back first.
    void kill(bool complete = false);

    /// The eased fraction of a loop.
    static float ease(Ease ease, float t);

private:
    void applyAt(float elapsed);

    std::weak_ptr<const void> m_target;
    const Object* m_targetAddress;
    float m_duration;
    Apply m_apply;
    int m_loops = 1;
    LoopMode m_mode = LoopMode::Restart;
    Ease m_ease = Ease::Linear;
    std::function<void()> m_onComplete;
    float m_elapsed = 0;
    bool m_finished = false;
    bool m_killed = false;
};

/// A handle to a running tween that reads as finished once it is over.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : m_tween(std::move(tween)) {}

    /// Sets the loop count (-1: endless) and how the loops repeat.
    TweenHandle& setLoops(int loops, LoopMode mode = LoopMode::Restart);
    /// Sets the shape of each loop's progress.
    TweenHandle& setEase(Ease ease);
    /// Called once when the last loop ends.
    TweenHandle& onComplete(std::function<void()> callback);
    /// Whether the tween still runs.
    bool active() const;
    /// Stops it; with `complete` it jumps to its end value and calls back first.
    void kill(bool complete = false);

private:
    std::weak_ptr<Tween> m_tween;
};

}  // namespace engine
