#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Vectors.h"
#include "engine/scene/Component.h"

namespace engine {

/// Plays small named animations when their trigger fires: keyframes of scale, colour and
/// alpha on the own object or a child, on game time. A trigger that fires while its
/// animation plays starts it again; another trigger takes over from where things stand.
class Animator : public Cloneable<Animator> {
public:
    /// One keyframe; a key sets only the values it names.
    struct Key {
        float time = 0;
        std::optional<Vec3> scale;
        std::optional<Color> color;
        std::optional<float> alpha;
    };
    /// One animation: its keys in time order, on the object at a child path (empty: own).
    struct Clip {
        std::string target;
        std::vector<Key> keys;
        /// The time of the last key.
        float duration() const { return keys.empty() ? 0 : keys.back().time; }
    };

    /// Adds or replaces the animation a trigger plays; keys are put in time order.
    void addClip(std::string trigger, Clip clip);
    /// Whether a trigger has an animation.
    bool hasTrigger(const std::string& trigger) const { return m_clips.contains(trigger); }
    /// Starts the trigger's animation; an unknown trigger is logged once and ignored.
    void setTrigger(const std::string& trigger);
    /// The animation playing, or empty.
    const std::string& playing() const { return m_playing; }
    /// Whether an animation is playing.
    bool isPlaying() const { return !m_playing.empty(); }
    /// Called with the trigger's name when its animation ends.
    void setOnFinished(std::function<void(const std::string&)> callback) {
        m_onFinished = std::move(callback);
    }

protected:
    void update() override;
    void onDisable() override;

private:
    void apply(const Clip& clip, float time);

    std::map<std::string, Clip> m_clips;
    std::string m_playing;
    float m_time = 0;
    std::function<void(const std::string&)> m_onFinished;
    std::unordered_set<std::string> m_unknownLogged;
};

}  // namespace engine
