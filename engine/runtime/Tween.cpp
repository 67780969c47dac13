/*
 * Turns elapsed time into eased progress and hands it to an apply function until the loops run
 * out, the target dies or the tween is killed. advance() adds time and applyAt() works out the
 * value from the total, so frame lengths don't build up error in the loop position. Once a tween
 * is finished or killed, advance() and kill() return at once. TweenHandle forwards to a tween it
 * does not own, and does nothing when that tween is gone.
 */
#include "engine/runtime/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

Tween::Tween(const Object& target, float duration, Apply apply)
    : m_target(target.lifeToken()),
      m_targetAddress(&target),
      m_duration(std::max(duration, 0.0f)),
      m_apply(std::move(apply)) {}

Tween& Tween::setLoops(int loops, LoopMode mode) {
    // Zero becomes one loop and any negative count becomes -1.
    m_loops = loops < 0 ? -1 : std::max(loops, 1);
    m_mode = mode;
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    m_ease = ease;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    m_onComplete = std::move(callback);
    return *this;
}

bool Tween::targets(const Object& object) const {
    // The address is only compared, never followed. The token is checked too, since a new object
    // may reuse a dead one's address.
    return !m_target.expired() && m_targetAddress == &object;
}

float Tween::ease(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        // The halves meet at 0.5, where both give 0.5; 0.25 gives 0.125 and 0.75 gives 0.875.
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

void Tween::applyAt(float elapsed) {
    if (m_duration <= 0) {
        // A zero-length loop ends on its end value; back and forth ends where an even
        // number of loops ends, at the start.
        const bool back = m_mode == LoopMode::Yoyo && m_loops > 0 && m_loops % 2 == 0;
        m_apply(back ? 0.0f : 1.0f);
        return;
    }
    // With a duration of 2, 5 seconds is 2.5 loops: loop 2, half way through.
    const float loopsDone = elapsed / m_duration;
    int loop = static_cast<int>(std::floor(loopsDone));
    float within = loopsDone - static_cast<float>(loop);
    // Three loops of 2 seconds end at 6, which divides to loop 3 at 0, the start value; stepping
    // back to loop 2 at 1 gives the end value.
    if (m_loops > 0 && loop >= m_loops) {
        loop = m_loops - 1;
        within = 1;
    }
    float progress = ease(m_ease, within);
    // Flipping after easing makes the way back start slowly with InQuad too: 0.5 eases to 0.25,
    // then becomes 0.75.
    if (m_mode == LoopMode::Yoyo && loop % 2 == 1) {
        progress = 1 - progress;
    }
    m_apply(progress);
}

bool Tween::advance(float seconds) {
    if (m_finished || m_killed) {
        return false;
    }
    // This must precede applyAt(), as the apply function may hold a plain pointer to the target.
    if (m_target.expired()) {
        m_killed = true;
        return false;
    }
    m_elapsed += std::max(seconds, 0.0f);
    const bool done = m_loops > 0 && (m_duration <= 0 || m_elapsed >= m_duration * m_loops);
    applyAt(done ? m_duration * m_loops : m_elapsed);
    if (done) {
        // Set before the callback, so that a kill() from inside it returns at once.
        m_finished = true;
        if (m_onComplete) {
            auto callback = std::move(m_onComplete);
            callback();
        }
        return false;
    }
    return true;
}

void Tween::kill(bool complete) {
    if (m_finished || m_killed) {
        return;
    }
    // An endless tween has no end to jump to, so it is just killed, without the callback.
    if (complete && !m_target.expired() && m_loops > 0) {
        applyAt(m_duration * m_loops);
        m_finished = true;
        if (m_onComplete) {
            auto callback = std::move(m_onComplete);
            callback();
        }
        return;
    }
    m_killed = true;
}

TweenHandle& TweenHandle::setLoops(int loops, LoopMode mode) {
    if (auto tween = m_tween.lock()) {
        tween->setLoops(loops, mode);
    }
    return *this;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (auto tween = m_tween.lock()) {
        tween->setEase(ease);
    }
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> callback) {
    if (auto tween = m_tween.lock()) {
        tween->onComplete(std::move(callback));
    }
    return *this;
}

bool TweenHandle::active() const {
    auto tween = m_tween.lock();
    return tween && !tween->finished() && !tween->killed();
}

void TweenHandle::kill(bool complete) {
    if (auto tween = m_tween.lock()) {
        tween->kill(complete);
    }
}

}  // namespace engine
