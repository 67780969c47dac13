#pragma once

#include <memory>
#include <string>

#include "engine/base/Signal.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A value between a minimum and a maximum, set by pressing or dragging along the control or
/// with the arrow keys of its axis while it has the focus. A fill rectangle stretches and a
/// handle moves with the value.
class Slider : public Cloneable<Slider, Selectable>, public DragHandler, public MoveHandler {
public:
    /// Where the minimum lies.
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    /// A copy keeps the value and settings; listeners stay with the original.
    Slider(const Slider& other);

    /// The current value.
    float value() const { return m_value; }
    /// Sets the value (kept within the range, rounded for whole numbers) and tells listeners
    /// when it changed.
    void setValue(float value);
    /// Sets the value without telling listeners.
    void setValueWithoutNotify(float value);
    /// The range's ends.
    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    /// Sets the range; a maximum below the minimum is raised to it.
    void setRange(float minValue, float maxValue);
    /// Whether the value is rounded to whole numbers.
    bool wholeNumbers() const { return m_wholeNumbers; }
    void setWholeNumbers(bool whole);
    /// Where the minimum lies.
    Direction direction() const { return m_direction; }
    void setDirection(Direction direction);
    /// The value as a fraction of the range.
    float normalizedValue() const;
    /// Sets the value as a fraction of the range.
    void setNormalizedValue(float fraction);

    /// The rectangle that stretches with the value (setFillPath: by child path).
    void setFillRect(Weak<RectLayout> fill) { m_fill = fill; }
    void setFillPath(std::string path) { m_fillPath = std::move(path); }
    /// The rectangle that moves with the value (setHandlePath: by child path).
    void setHandleRect(Weak<RectLayout> handle) { m_handle = handle; }
    void setHandlePath(std::string path) { m_handlePath = std::move(path); }

    /// The value after each change.
    Signal<float>& onValueChanged() { return m_onValueChanged; }

    void onPointerDown(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onMove(AxisEventData& data) override;
    void remapReferences(const CloneMap& map) override;

protected:
    void awake() override;

private:
    float clampValue(float value) const;
    void setFromPointer(Vec2 pixel);
    void refreshVisuals();
    bool horizontal() const;
    bool reversed() const;

    float m_value = 0;
    float m_min = 0;
    float m_max = 1;
    bool m_wholeNumbers = false;
    Direction m_direction = Direction::LeftToRight;
    Weak<RectLayout> m_fill;
    std::string m_fillPath;
    Weak<RectLayout> m_handle;
    std::string m_handlePath;
    Signal<float> m_onValueChanged;
};

}  // namespace engine
