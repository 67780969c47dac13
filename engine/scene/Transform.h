#pragma once

#include "engine/base/Vectors.h"

namespace engine {

/// The placement of a scene object relative to its parent: position, rotation about the
/// view axis (degrees, counter-clockwise) and scale.
class Transform {
public:
    Vec3 localPosition() const { return m_position; }
    void setLocalPosition(Vec3 position) { m_position = position; }
    Vec3 localRotation() const { return m_rotation; }
    void setLocalRotation(Vec3 eulerDegrees) { m_rotation = eulerDegrees; }
    Vec3 localScale() const { return m_scale; }
    void setLocalScale(Vec3 scale) { m_scale = scale; }

    /// The map from this object's local plane into its parent's.
    Affine2 localToParent() const {
        return Affine2::fromParts(m_position.xy(), m_rotation.z, {m_scale.x, m_scale.y});
    }

private:
    Vec3 m_position{0, 0, 0};
    Vec3 m_rotation{0, 0, 0};
    Vec3 m_scale{1, 1, 1};
};

}  // namespace engine
