#pragma once

#include "engine/base/Vectors.h"
#include "engine/scene/Component.h"

namespace engine {

/// The camera that canvases are bound to; the renderer clears each frame with the colour of
/// the first live camera (black without one).
class Camera : public Cloneable<Camera> {
public:
    /// The colour the picture is cleared with.
    Color backgroundColor() const { return m_background; }
    void setBackgroundColor(Color color) { changeShown(m_background, color); }
    /// Cameras with a lower depth are asked first for the background.
    int depth() const { return m_depth; }
    void setDepth(int depth) { changeShown(m_depth, depth); }

private:
    Color m_background{0, 0, 0, 1};
    int m_depth = 0;
};

}  // namespace engine
