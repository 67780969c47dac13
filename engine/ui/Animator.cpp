/*
 * Plays keyframed clips of scale, colour and alpha on a scene object. setTrigger picks a clip by
 * name and rewinds, update moves the time on, and apply samples each value at that time and writes
 * it to the target. The playing clip's name and the elapsed time are the whole playback state; an
 * empty name means idle.
 */
#include "engine/ui/Animator.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// The value at `time` among the keys that set it: held before the first and after the last,
// straight lines between.
template <class T, class Get, class Mix>
std::optional<T> sample(const std::vector<Animator::Key>& keys, float time, Get get, Mix mix) {
    const Animator::Key* before = nullptr;
    for (const Animator::Key& key : keys) {
        const auto& value = get(key);
        if (!value) {
            continue;
        }
        if (key.time >= time) {
            if (before == nullptr || key.time <= before->time) {
                return *value;
            }
            // The earlier key lies strictly before time and this one at or after it, so the
            // divisor is above zero: keys at 0 and 0.2 with time 0.05 give t = 0.25.
            const float t = (time - before->time) / (key.time - before->time);
            return mix(*get(*before), *value, t);
        }
        before = &key;
    }
    return before != nullptr ? std::optional<T>(*get(*before)) : std::nullopt;
}

}  // namespace

void Animator::addClip(std::string trigger, Clip clip) {
    // Sampling and duration() rely on time order; a stable sort also keeps keys of equal time in
    // the order given.
    std::stable_sort(clip.keys.begin(), clip.keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
    m_clips[std::move(trigger)] = std::move(clip);
}

void Animator::setTrigger(const std::string& trigger) {
    auto found = m_clips.find(trigger);
    if (found == m_clips.end()) {
        if (m_unknownLogged.insert(trigger).second) {
            Log::warning((attached() ? sceneObject().name() : std::string("an object")) +
                         " has no animation for the trigger \"" + trigger + "\"");
        }
        return;
    }
    m_playing = trigger;
    m_time = 0;
    // While inactive only the name and time are set; the first pose then waits for update().
    if (isActiveAndEnabled()) {
        apply(found->second, 0);
    }
}

void Animator::onDisable() {
    // A hidden object does not keep playing; it shows the end state when it comes back.
    if (auto found = m_clips.find(m_playing); found != m_clips.end()) {
        apply(found->second, found->second.duration());
    }
    m_playing.clear();
}

void Animator::update() {
    auto found = m_clips.find(m_playing);
    if (found == m_clips.end()) {
        return;
    }
    m_time += static_cast<float>(clockOf(host()).deltaTime);
    const Clip& clip = found->second;
    const bool finished = m_time >= clip.duration();
    // Clamping lands the last step on the end pose: with a duration of 0.3, a time of 0.31 is
    // applied as 0.3.
    apply(clip, std::min(m_time, clip.duration()));
    if (finished) {
        // The name is copied and the state cleared before the callback, so the callback can start
        // another clip without it being wiped here.
        const std::string ended = m_playing;
        m_playing.clear();
        if (m_onFinished) {
            m_onFinished(ended);
        }
    }
}

void Animator::apply(const Clip& clip, float time) {
    SceneObject* target = clip.target.empty() ? &sceneObject() : sceneObject().find(clip.target);
    if (target == nullptr) {
        return;
    }
    const auto scale = sample<Vec3>(
        clip.keys, time, [](const Key& key) -> const std::optional<Vec3>& { return key.scale; },
        [](Vec3 a, Vec3 b, float t) { return a + (b - a) * t; });
    if (scale) {
        target->transform().setLocalScale(*scale);
    }
    Graphic* graphic = target->getComponent<Graphic>();
    if (graphic == nullptr) {
        return;
    }
    const auto color = sample<Color>(
        clip.keys, time, [](const Key& key) -> const std::optional<Color>& { return key.color; },
        [](Color a, Color b, float t) {
            return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                         a.a + (b.a - a.a) * t};
        });
    if (color) {
        graphic->setColor(*color);
    }
    const auto alpha = sample<float>(
        clip.keys, time, [](const Key& key) -> const std::optional<float>& { return key.alpha; },
        [](float a, float b, float t) { return a + (b - a) * t; });
    if (alpha) {
        // Read after the colour was set, so an alpha key overrides the colour key's alpha and
        // keeps its red, green and blue.
        Color current = graphic->color();
        current.a = *alpha;
        graphic->setColor(current);
    }
}

}  // namespace engine
