/*
 * Holds a number in a range and shows it through the anchors of two rectangles. Pointer positions
 * become fractions of the control's rectangle and arrow keys become steps; both end in setValue(),
 * which limits the value, redraws and then tells listeners if it changed.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiCollector.h"

namespace engine {

Slider::Slider(const Slider& other)
    : Cloneable(other),
      m_value(other.m_value),
      m_min(other.m_min),
      m_max(other.m_max),
      m_wholeNumbers(other.m_wholeNumbers),
      m_direction(other.m_direction),
      m_fill(other.m_fill),
      m_fillPath(other.m_fillPath),
      m_handle(other.m_handle),
      m_handlePath(other.m_handlePath) {}

// The drawing comes last because rectangles named by path are unknown until they are resolved
// here.
void Slider::awake() {
    Selectable::awake();
    auto resolve = [this](const std::string& path, Weak<RectLayout>& handle, const char* role) {
        if (!handle) {
            handle = RectLayout::findByPath(sceneObject(), path, std::string("slider's ") + role);
        }
    };
    resolve(m_fillPath, m_fill, "fill");
    resolve(m_handlePath, m_handle, "handle");
    refreshVisuals();
}

// Without this the copy would move the original's fill and handle.
void Slider::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    m_fill = map.remap(m_fill);
    m_handle = map.remap(m_handle);
}

// ---- value ----------------------------------------------------------------------------------

float Slider::clampValue(float value) const {
    // std::clamp needs m_min not above m_max, which setRange() ensures.
    value = std::clamp(value, m_min, m_max);
    return m_wholeNumbers ? std::round(value) : value;
}

void Slider::setValueWithoutNotify(float value) {
    m_value = clampValue(value);
    refreshVisuals();
}

// Compares stored values, after limiting and rounding: a whole-number slider at 3 that is given
// 3.2 stays at 3 and emits nothing.
void Slider::setValue(float value) {
    const float before = m_value;
    setValueWithoutNotify(value);
    if (m_value != before) {
        m_onValueChanged.emit(m_value);
    }
}

// Applying the value again can change it and notify: 8 in 0 to 10 becomes 5 in 0 to 5. Even an
// unchanged value needs the redraw, as its fraction differs.
void Slider::setRange(float minValue, float maxValue) {
    m_min = minValue;
    m_max = std::max(minValue, maxValue);
    setValue(m_value);
}

// Turning rounding on may change the value and notify; turning it off does not bring the lost
// fraction back.
void Slider::setWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    setValue(m_value);
}

void Slider::setDirection(Direction direction) {
    m_direction = direction;
    refreshVisuals();
}

float Slider::normalizedValue() const {
    // An empty range gives 0 instead of dividing by zero.
    return m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0;
}

void Slider::setNormalizedValue(float fraction) {
    setValue(m_min + (m_max - m_min) * std::clamp(fraction, 0.0f, 1.0f));
}

bool Slider::horizontal() const {
    return m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft;
}

bool Slider::reversed() const {
    return m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
}

// At fraction 0.3 the fill spans anchors 0 to 0.3 and the handle sits at 0.3; reversed, the fill
// spans 0.7 to 1 and the handle sits at 0.7.
void Slider::refreshVisuals() {
    const int axis = horizontal() ? 0 : 1;
    const float fraction = normalizedValue();
    // Works on a copy of the anchor, so the other axis keeps its value.
    auto along = [axis](Vec2 v, float value) {
        (axis == 0 ? v.x : v.y) = value;
        return v;
    };
    if (RectLayout* fill = m_fill.get()) {
        if (reversed()) {
            fill->setAnchorMin(along(fill->anchorMin(), 1 - fraction));
            fill->setAnchorMax(along(fill->anchorMax(), 1));
        } else {
            fill->setAnchorMin(along(fill->anchorMin(), 0));
            fill->setAnchorMax(along(fill->anchorMax(), fraction));
        }
    }
    if (RectLayout* handle = m_handle.get()) {
        const float at = reversed() ? 1 - fraction : fraction;
        handle->setAnchorMin(along(handle->anchorMin(), at));
        handle->setAnchorMax(along(handle->anchorMax(), at));
    }
}

// ---- input ----------------------------------------------------------------------------------

void Slider::setFromPointer(Vec2 pixel) {
    if (!attached() || sceneObject().scene() == nullptr) {
        return;
    }
    const Rect area = RectLayout::objectRect(sceneObject());
    const Vec2 local = UiCollector::pixelToLocal(sceneObject(), pixel);
    // The rectangle need not start at 0: with x at -100 and width 200, a local x of -50 gives
    // 0.25, or 0.75 once reversed. The tiny minimum avoids dividing by a zero size.
    float fraction = horizontal() ? (local.x - area.x) / std::max(area.width, 1e-6f)
                                  : (local.y - area.y) / std::max(area.height, 1e-6f);
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    setNormalizedValue(reversed() ? 1 - fraction : fraction);
}

void Slider::onPointerDown(PointerEventData& data) {
    // The base takes the focus and marks the press before the value jumps to the pointer.
    Selectable::onPointerDown(data);
    if (data.button == 0 && isInteractable()) {
        setFromPointer(data.position);
    }
}

void Slider::onDrag(PointerEventData& data) {
    if (data.button == 0 && isInteractable()) {
        setFromPointer(data.position);
    }
}

void Slider::onMove(AxisEventData& data) {
    if (!isInteractable()) {
        return;
    }
    const bool alongAxis =
        horizontal()
            ? (data.direction == MoveDirection::Left || data.direction == MoveDirection::Right)
            : (data.direction == MoveDirection::Up || data.direction == MoveDirection::Down);
    // A move across the axis leaves data.used untouched.
    if (!alongAxis) {
        return;
    }
    const bool towardMax =
        data.direction == MoveDirection::Right || data.direction == MoveDirection::Up;
    const float step = m_wholeNumbers ? 1.0f : (m_max - m_min) * 0.1f;
    // Keys follow the screen, not the value: with RightToLeft, Right lowers the value. A range of
    // 0 to 50 steps by 5.
    setValue(m_value + ((towardMax != reversed()) ? step : -step));
    // Set even at an end of the range, where the value stays the same.
    data.used = true;
}

}  // namespace engine
