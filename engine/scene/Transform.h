#pragma once

#include "engine/base/Vectors.h"

namespace engine {

class SceneObject;

/// The placement of a scene object relative to its parent: position, rotation about the
/// view axis (degrees, counter-clockwise) and scale. Part of its object: a change is noted
/// as a change of what the object's scene shows.
class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 localPosition() const { return m_position; }
    void setLocalPosition(Vec3 position) { set(m_position, position); }
    Vec3 localRotation() const { return m_rotation; }
    void setLocalRotation(Vec3 eulerDegrees) { set(m_rotation, eulerDegrees); }
    Vec3 localScale() const { return m_scale; }
    void setLocalScale(Vec3 scale) { set(m_scale, scale); }
    /// Takes the position, rotation and scale of another transform (a clone's source).
    void copyPlacement(const Transform& other);

    /// The map from this object's local plane into its parent's.
    Affine2 localToParent() const {
        return Affine2::fromParts(m_position.xy(), m_rotation.z, {m_scale.x, m_scale.y});
    }

private:
    void set(Vec3& field, Vec3 value) {
        if (!(field == value)) {
            field = value;
            changed();
        }
    }
    /// Tells the object's scene (defined with SceneObject).
    void changed();

    SceneObject& m_owner;
    Vec3 m_position{0, 0, 0};
    Vec3 m_rotation{0, 0, 0};
    Vec3 m_scale{1, 1, 1};
};

}  // namespace engine
