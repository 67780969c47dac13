/*
 * Slides a content rectangle behind a viewport by dragging, gliding and springing back. A drag
 * sets the content's position from the pointer, while update() measures the resulting speed; after
 * release update() spends that speed. Both ask offsetFor() how far the content would leave the
 * view uncovered and answer according to the movement mode. Changes of position go through
 * moveContent(), which holds disabled axes still and tells listeners. Bounds, view rectangle and
 * pointer are compared in the viewport's own units, so the canvas scale drops out.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiCollector.h"

namespace engine {

namespace {

float component(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void setComponent(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

// How far content pulled `overStretch` past an end actually moves: less and less per unit.
float rubberDelta(float overStretch, float viewSize) {
    // An empty view has no scale to stretch against, and dividing by it would fail. Otherwise the
    // result keeps the sign of the pull and stays below the view size: 100 units past the end of a
    // 400 unit view move the content about 48.
    if (viewSize <= 0) {
        return 0;
    }
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
           (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` (the usual game-engine smoothing step).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor on the time keeps omega finite when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step reached or passed the target, seen from the side it started on. It then
    // lands exactly there with velocity 0 instead of swinging back.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

}  // namespace

// Drag state, velocity and listeners are not copied, so a copy made during a drag or glide starts
// at rest.
ScrollView::ScrollView(const ScrollView& other)
    : Cloneable(other),
      m_content(other.m_content),
      m_contentPath(other.m_contentPath),
      m_viewport(other.m_viewport),
      m_viewportPath(other.m_viewportPath),
      m_horizontal(other.m_horizontal),
      m_vertical(other.m_vertical),
      m_movement(other.m_movement),
      m_elasticity(other.m_elasticity),
      m_inertia(other.m_inertia),
      m_deceleration(other.m_deceleration) {}

void ScrollView::awake() {
    auto resolve = [this](const std::string& path, Weak<RectLayout>& handle, const char* role) {
        // A handle set beforehand wins over its path.
        if (!handle) {
            handle =
                RectLayout::findByPath(sceneObject(), path, std::string("scroll view's ") + role);
        }
    };
    resolve(m_contentPath, m_content, "content");
    resolve(m_viewportPath, m_viewport, "viewport");
}

void ScrollView::remapReferences(const CloneMap& map) {
    m_content = map.remap(m_content);
    m_viewport = map.remap(m_viewport);
}

RectLayout* ScrollView::viewport() const {
    if (RectLayout* set = m_viewport.get()) {
        return set;
    }
    // Without a viewport of its own the scroll view's object serves as the window.
    return attached() ? sceneObject().getComponent<RectLayout>() : nullptr;
}

// ---- geometry -------------------------------------------------------------------------------

Rect ScrollView::viewRect() const {
    const RectLayout* view = viewport();
    return view != nullptr ? view->rect() : Rect{};
}

ScrollView::Bounds ScrollView::contentBounds() const {
    const RectLayout* content = m_content.get();
    const RectLayout* view = viewport();
    if (content == nullptr || view == nullptr) {
        return {};
    }
    // Takes content units to world, then into viewport units. All four corners are mapped because
    // rotated content needs its enclosing box, not just two opposite corners.
    const Affine2 toView = view->localToWorld().inverse() * content->localToWorld();
    const Rect rect = content->rect();
    Bounds bounds{toView.apply(rect.min()), toView.apply(rect.min())};
    for (Vec2 corner :
         {rect.max(), Vec2{rect.x, rect.y + rect.height}, Vec2{rect.x + rect.width, rect.y}}) {
        const Vec2 p = toView.apply(corner);
        bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y)};
        bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y)};
    }
    // Content smaller than the view behaves as if it filled it, around its pivot.
    const Rect viewArea = viewRect();
    const Vec2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float size = component(bounds.max, axis) - component(bounds.min, axis);
        const float viewSize = axis == 0 ? viewArea.width : viewArea.height;
        // The missing size is shared out by the pivot. Content 100 high in a 300 high view with
        // pivot y 1 gets all 200 below it, so its top rests at the view's top. From here on the
        // bounds are never smaller than the view, which the callers rely on.
        if (size < viewSize) {
            const float excess = viewSize - size;
            setComponent(bounds.min, axis,
                         component(bounds.min, axis) - excess * component(pivot, axis));
            setComponent(bounds.max, axis,
                         component(bounds.max, axis) + excess * (1 - component(pivot, axis)));
        }
    }
    return bounds;
}

Vec2 ScrollView::offsetFor(Vec2 delta) const {
    Vec2 offset;
    if (m_movement == Movement::Unrestricted) {
        return offset;
    }
    const Bounds bounds = contentBounds();
    const Rect view = viewRect();
    const bool enabled[2] = {m_horizontal, m_vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) {
            continue;
        }
        // Finds the correction that closes a gap after moving by `delta`. With a view from 0 to
        // 300 and content from -200 to 300, a delta of 50 needs none, while 250 puts the low edge
        // at 50 and returns -50. As the bounds are at least as large as the view, a gap opens at
        // one end at a time.
        const float low = component(bounds.min, axis) + component(delta, axis);
        const float high = component(bounds.max, axis) + component(delta, axis);
        const float viewLow = axis == 0 ? view.x : view.y;
        const float viewHigh = viewLow + (axis == 0 ? view.width : view.height);
        if (low > viewLow) {
            setComponent(offset, axis, viewLow - low);
        } else if (high < viewHigh) {
            setComponent(offset, axis, viewHigh - high);
        }
    }
    return offset;
}

Vec2 ScrollView::normalizedPosition() const {
    const Bounds bounds = contentBounds();
    const Rect view = viewRect();
    Vec2 position;
    for (int axis = 0; axis < 2; ++axis) {
        const float contentSize = component(bounds.max, axis) - component(bounds.min, axis);
        const float viewSize = axis == 0 ? view.width : view.height;
        const float viewLow = axis == 0 ? view.x : view.y;
        // The distance the content can travel. Content of 500 in a view of 300 has 200; with its
        // low edge 50 below the view's the position is 0.25. Thus 0 is the left or bottom end and
        // 1 the right or top, and content without room reports 0.
        const float room = contentSize - viewSize;
        setComponent(position, axis,
                     room <= 0 ? 0 : (viewLow - component(bounds.min, axis)) / room);
    }
    return position;
}

void ScrollView::setNormalizedPosition(Vec2 target) {
    RectLayout* content = m_content.get();
    if (content == nullptr) {
        return;
    }
    const Bounds bounds = contentBounds();
    const Rect view = viewRect();
    Vec2 position = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float contentSize = component(bounds.max, axis) - component(bounds.min, axis);
        const float viewSize = axis == 0 ? view.width : view.height;
        const float viewLow = axis == 0 ? view.x : view.y;
        // The inverse of normalizedPosition(): 0.25 of 200 units of room puts the low edge 50
        // below the view's. The anchored position then shifts by the difference from the present
        // edge, so anchors and pivot need no separate handling.
        const float wantedMin =
            viewLow - std::clamp(component(target, axis), 0.0f, 1.0f) * (contentSize - viewSize);
        setComponent(position, axis,
                     component(position, axis) + wantedMin - component(bounds.min, axis));
    }
    // A glide still under way would carry the content off the requested place.
    m_velocity = {};
    moveContent(position);
}

void ScrollView::moveContent(Vec2 position) {
    RectLayout* content = m_content.get();
    if (content == nullptr) {
        return;
    }
    const Vec2 current = content->anchoredPosition();
    if (!m_horizontal) {
        position.x = current.x;
    }
    if (!m_vertical) {
        position.y = current.y;
    }
    // Listeners hear only of real moves; content at rest or held on both axes stays silent.
    if (position == current) {
        return;
    }
    content->setAnchoredPosition(position);
    m_onValueChanged.emit(normalizedPosition());
}

Vec2 ScrollView::pointerInViewport(Vec2 pixel) const {
    const RectLayout* view = viewport();
    return view != nullptr ? UiCollector::pixelToLocal(view->sceneObject(), pixel) : pixel;
}

// ---- dragging -------------------------------------------------------------------------------

void ScrollView::onBeginDrag(PointerEventData& data) {
    if (data.button != 0 || m_content.get() == nullptr) {
        return;
    }
    // Taking hold of gliding content stops it.
    m_velocity = {};
    m_pointerStart = pointerInViewport(data.position);
    m_contentStart = m_content->anchoredPosition();
    m_dragging = true;
}

void ScrollView::onDrag(PointerEventData& data) {
    RectLayout* content = m_content.get();
    if (!m_dragging || data.button != 0 || content == nullptr) {
        return;
    }
    const Vec2 delta = pointerInViewport(data.position) - m_pointerStart;
    // Measured from where the drag began, not added up event by event, so the content returns to
    // the same place under the pointer after being held at an edge.
    Vec2 position = m_contentStart + delta;
    const Vec2 offset = offsetFor(position - content->anchoredPosition());
    // This lands exactly on the edge. Elastic movement then gives back part of the excess: for an
    // offset of -100 in a 400 unit view, about 48 units beyond the edge.
    position = position + offset;
    if (m_movement == Movement::Elastic) {
        const Rect view = viewRect();
        if (offset.x != 0) {
            position.x -= rubberDelta(offset.x, view.width);
        }
        if (offset.y != 0) {
            position.y -= rubberDelta(offset.y, view.height);
        }
    }
    moveContent(position);
}

void ScrollView::onEndDrag(PointerEventData& data) {
    if (data.button == 0) {
        // The velocity is kept, as update() uses it for the glide.
        m_dragging = false;
    }
}

// ---- gliding --------------------------------------------------------------------------------

void ScrollView::update() {
    RectLayout* content = m_content.get();
    if (content == nullptr) {
        return;
    }
    const float dt = static_cast<float>(clockOf(host()).realDeltaTime);
    // A frame without elapsed time would divide by zero when measuring speed below.
    if (dt <= 0) {
        return;
    }
    const Vec2 offset = offsetFor({});
    if (!m_dragging && (offset != Vec2{} || m_velocity != Vec2{})) {
        Vec2 position = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float speed = component(m_velocity, axis);
            // An axis past its end springs back, starting with the speed it has, so a fast glide
            // runs into the spring smoothly. This takes precedence over inertia and works without
            // it.
            if (m_movement == Movement::Elastic && component(offset, axis) != 0) {
                const float current = component(position, axis);
                setComponent(position, axis,
                             smoothDamp(current, current + component(offset, axis), speed,
                                        m_elasticity, dt));
                if (std::fabs(speed) < 1) {
                    speed = 0;
                }
            } else if (m_inertia) {
                // The power of dt makes the slowdown independent of the frame rate: with a
                // deceleration of 0.1, a speed of 1000 falls to 100 after one second. Speeds below
                // 1 unit per second are cut to 0, or the glide would creep on for a long time.
                speed *= std::pow(m_deceleration, dt);
                if (std::fabs(speed) < 1) {
                    speed = 0;
                }
                setComponent(position, axis, component(position, axis) + speed * dt);
            } else {
                speed = 0;
            }
            setComponent(m_velocity, axis, speed);
        }
        if (m_movement == Movement::Clamped) {
            // The correction is worked out for the proposed position, so clamped content never
            // shows a gap for a frame.
            position = position + offsetFor(position - content->anchoredPosition());
        }
        moveContent(position);
    }
    const Vec2 now = content->anchoredPosition();
    // Needs a recorded position, as the first frame has nothing to measure from.
    if (m_dragging && m_inertia && m_havePrevious) {
        const Vec2 measured = (now - m_previousPosition) * (1 / dt);
        // Blends towards the measured speed to even out jerky pointer events: a frame of 0.02
        // seconds takes over a fifth of the difference, one of 0.1 or longer all of it. Holding
        // the pointer still before release therefore lets the speed die away.
        m_velocity = m_velocity + (measured - m_velocity) * std::min(dt * 10, 1.0f);
    }
    // Recorded outside drags too, so the first measurement of a drag spans one frame and not the
    // time since the last drag.
    m_previousPosition = now;
    m_havePrevious = true;
}

}  // namespace engine
