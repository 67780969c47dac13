#pragma once

#include <vector>

#include "engine/scene/Weak.h"

namespace engine {
class SceneObject;
class Selectable;
}  // namespace engine

/// Keeps a remote's arrow keys inside a page that covers others (the result and exit pages).
/// The UI dispatcher moves the focus to the nearest control in a direction, wherever it is;
/// under a covering page that would be a button of the page beneath, unseen, which OK would
/// then press. While held, every other live control is out of key navigation; release puts
/// back exactly what hold took.
class CoveringPageFocus {
public:
    CoveringPageFocus() = default;
    CoveringPageFocus(const CoveringPageFocus&) = delete;
    CoveringPageFocus& operator=(const CoveringPageFocus&) = delete;
    ~CoveringPageFocus() { release(); }

    /// Takes every live control outside `page` out of key navigation; controls that came
    /// alive since the last call are taken too.
    void hold(const engine::SceneObject& page);
    /// Gives navigation back to the controls hold took, where they still exist.
    void release();

private:
    std::vector<engine::Weak<engine::Selectable>> m_taken;
};
