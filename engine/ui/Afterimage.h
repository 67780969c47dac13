#pragma once

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {

class SceneObject;

/// The picture of something that has just gone, fading out on the real clock: a page that
/// closes is hidden at once (input reaches what is under it on the same frame), and its last
/// picture melts away over it. It takes no pointer and ends itself when the fade is over.
class Afterimage : public Graphic {
public:
    /// Keeps the picture of `gone` as drawn now, under `parent` on a canvas of the given
    /// order, fading over `seconds`; nullptr when nothing of it is drawn.
    static Afterimage* leave(const SceneObject& gone, SceneObject& parent, int sortingOrder,
                             float seconds);

    void describe(const DrawContext& context, DrawList& out) const override;
    /// How much of the picture still shows, 1 to 0.
    float alpha() const { return m_alpha; }

protected:
    void update() override;

private:
    DrawList m_picture;
    float m_seconds = 0;
    float m_elapsed = 0;
    float m_alpha = 1;
};

}  // namespace engine
