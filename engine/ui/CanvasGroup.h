#pragma once

#include "engine/scene/Component.h"

namespace engine {

/// Fades everything drawn below its object together: the alpha multiplies into every
/// graphic's own. It changes only the picture: the graphics keep their colours, and pointers
/// hit the controls below it whatever the alpha, so a page that fades in takes input at once.
class CanvasGroup : public Cloneable<CanvasGroup> {
public:
    /// 0 (nothing shows) to 1 (as the graphics are).
    float alpha() const { return m_alpha; }
    void setAlpha(float alpha);

private:
    float m_alpha = 1;
};

}  // namespace engine
