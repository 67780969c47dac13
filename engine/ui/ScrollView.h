#pragma once

#include <memory>
#include <string>

#include "engine/base/Signal.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

/// Moves a content rectangle inside a viewport by dragging. Released, the content glides on
/// and slows down (inertia); pulled past an end it stretches with growing resistance and
/// springs back (elastic), or stops at the end (clamped). The content's anchored position is
/// what moves, so lists that recycle their items can read it every frame.
class ScrollView : public Cloneable<ScrollView>,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
public:
    /// What happens at the ends of the content.
    enum class Movement { Unrestricted, Elastic, Clamped };

    ScrollView() = default;
    /// A copy keeps the settings; listeners stay with the original.
    ScrollView(const ScrollView& other);

    /// The moving content, or nullptr.
    RectLayout* content() const { return m_content.get(); }
    void setContent(Weak<RectLayout> content) { m_content = content; }
    /// Names the content by a child path below the own object, found when it wakes.
    void setContentPath(std::string path) { m_contentPath = std::move(path); }
    /// The viewport; the own object's rectangle when none is set.
    RectLayout* viewport() const;
    /// Sets the viewport; setViewportPath names it by a child path instead.
    void setViewport(Weak<RectLayout> viewport) { m_viewport = viewport; }
    void setViewportPath(std::string path) { m_viewportPath = std::move(path); }

    /// Whether the content moves across.
    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool enabled) { m_horizontal = enabled; }
    /// Whether the content moves up and down.
    bool vertical() const { return m_vertical; }
    void setVertical(bool enabled) { m_vertical = enabled; }
    /// What happens at the ends.
    Movement movement() const { return m_movement; }
    void setMovement(Movement movement) { m_movement = movement; }
    /// Seconds the content takes to spring back from past an end.
    float elasticity() const { return m_elasticity; }
    void setElasticity(float seconds) { m_elasticity = std::max(seconds, 0.0f); }
    /// Whether released content glides on.
    bool inertia() const { return m_inertia; }
    void setInertia(bool enabled) { m_inertia = enabled; }
    /// The fraction of its speed the content keeps after each second of gliding.
    float decelerationRate() const { return m_deceleration; }
    void setDecelerationRate(float rate) { m_deceleration = std::clamp(rate, 0.0f, 1.0f); }

    /// The content's speed in its own units per second.
    Vec2 velocity() const { return m_velocity; }
    /// Stops any gliding.
    void stopMovement() { m_velocity = {}; }
    /// Whether a pointer is dragging the content.
    bool dragging() const { return m_dragging; }
    /// 0 to 1 on each axis: where the view lies along the content (0 left and bottom).
    Vec2 normalizedPosition() const;
    /// Moves the content so that the view lies at this place along it.
    void setNormalizedPosition(Vec2 position);

    /// The normalized position after every move.
    Signal<Vec2>& onValueChanged() { return m_onValueChanged; }

    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onEndDrag(PointerEventData& data) override;
    void remapReferences(const CloneMap& map) override;

protected:
    void awake() override;
    void update() override;

private:
    struct Bounds {
        Vec2 min;
        Vec2 max;
    };
    Bounds contentBounds() const;
    Rect viewRect() const;
    Vec2 offsetFor(Vec2 delta) const;
    void moveContent(Vec2 position);
    Vec2 pointerInViewport(Vec2 pixel) const;

    Weak<RectLayout> m_content;
    std::string m_contentPath;
    Weak<RectLayout> m_viewport;
    std::string m_viewportPath;
    bool m_horizontal = true;
    bool m_vertical = true;
    Movement m_movement = Movement::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_deceleration = 0.135f;

    bool m_dragging = false;
    Vec2 m_velocity;
    Vec2 m_pointerStart;
    Vec2 m_contentStart;
    Vec2 m_previousPosition;
    bool m_havePrevious = false;
    Signal<Vec2> m_onValueChanged;
};

}  // namespace engine
