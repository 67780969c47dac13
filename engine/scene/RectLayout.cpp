/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle, a position in the
 * transform and a map into the UI world. Rectangles are not cached: each query climbs the parents
 * to a root or the default rectangle. Setters write the resolved pivot position into the transform
 * and remember it; a later difference between the two counts as an outside move and is folded into
 * the anchored position before that is used.
 */
#include "engine/scene/RectLayout.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

// A canvas that is not a root is passed over, so its object is laid out like any other.
const RectRoot* rootOf(const SceneObject& object) {
    for (size_t i = 0; i < object.componentCount(); ++i) {
        if (const auto* root = dynamic_cast<const RectRoot*>(object.component(i));
            root != nullptr && root->isRootRect()) {
            return root;
        }
    }
    return nullptr;
}

// Centred on the origin: 1280 by 720 gives a lower-left corner of (-640, -360).
Rect defaultRootRect() {
    const Vec2 size = RectLayout::kDefaultRootSize;
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

}  // namespace

// ---- fields -------------------------------------------------------------------------------

void RectLayout::setAnchorMin(Vec2 anchor) {
    adoptExternalPosition();
    changeShown(m_anchorMin, anchor);
    writeTransform(parentRect());
}

void RectLayout::setAnchorMax(Vec2 anchor) {
    adoptExternalPosition();
    changeShown(m_anchorMax, anchor);
    writeTransform(parentRect());
}

void RectLayout::setPivot(Vec2 pivot) {
    adoptExternalPosition();
    changeShown(m_pivot, pivot);
    writeTransform(parentRect());
}

void RectLayout::setSizeDelta(Vec2 sizeDelta) {
    adoptExternalPosition();
    changeShown(m_sizeDelta, sizeDelta);
    writeTransform(parentRect());
}

Vec2 RectLayout::anchoredPosition() const {
    adoptExternalPosition();
    return m_anchoredPosition;
}

void RectLayout::setAnchoredPosition(Vec2 position) {
    changeShown(m_anchoredPosition, position);
    // Forgetting the last write keeps writeTransform from adopting an outside move, which would be
    // added on top of the position just set.
    m_written = false;
    writeTransform(parentRect());
}

void RectLayout::setSize(Vec2 size) {
    setSizeWithCurrentAnchors(0, size.x);
    setSizeWithCurrentAnchors(1, size.y);
}

// Solves the width formula of rect() for the size delta. With anchors 0 and 1 in a parent 1280
// wide, a width of 1000 needs a delta of -280. The result holds for the parent's present size;
// stretched anchors let it change with the parent.
void RectLayout::setSizeWithCurrentAnchors(int axis, float size) {
    const Rect parent = parentRect();
    Vec2 delta = m_sizeDelta;
    if (axis == 0) {
        delta.x = size - (m_anchorMax.x - m_anchorMin.x) * parent.width;
    } else {
        delta.y = size - (m_anchorMax.y - m_anchorMin.y) * parent.height;
    }
    setSizeDelta(delta);
}

// ---- resolving ----------------------------------------------------------------------------

Rect RectLayout::parentRect() const {
    if (!attached()) {
        return defaultRootRect();
    }
    if (SceneObject* parent = sceneObject().parent()) {
        return objectRect(*parent);
    }
    return defaultRootRect();
}

// Computes without touching the transform, and works unattached against the default rectangle.
// Anchors 0 and 1 with a delta of -20 in a width of 1280 give 1260; a pivot of 0.5 then puts x at
// -630.
Rect RectLayout::rect() const {
    if (const RectRoot* root = attached() ? rootOf(sceneObject()) : nullptr) {
        return root->rootRect();
    }
    const Rect parent = parentRect();
    const float width = (m_anchorMax.x - m_anchorMin.x) * parent.width + m_sizeDelta.x;
    const float height = (m_anchorMax.y - m_anchorMin.y) * parent.height + m_sizeDelta.y;
    return {-m_pivot.x * width, -m_pivot.y * height, width, height};
}

// Needs an attached component. A root returns its own rectangle and leaves the transform alone,
// since nothing places it within a parent.
Rect RectLayout::resolve(const Rect& parent) {
    if (const RectRoot* root = rootOf(sceneObject())) {
        return root->rootRect();
    }
    writeTransform(parent);
    const float width = (m_anchorMax.x - m_anchorMin.x) * parent.width + m_sizeDelta.x;
    const float height = (m_anchorMax.y - m_anchorMin.y) * parent.height + m_sizeDelta.y;
    return {-m_pivot.x * width, -m_pivot.y * height, width, height};
}

Vec2 RectLayout::pivotPositionIn(const Rect& parent) const {
    const Vec2 low{parent.x + m_anchorMin.x * parent.width,
                   parent.y + m_anchorMin.y * parent.height};
    const Vec2 high{parent.x + m_anchorMax.x * parent.width,
                    parent.y + m_anchorMax.y * parent.height};
    // The pivot fraction also picks the reference point between the anchors. For a parent from
    // -640 to 640 and anchors 0.25 and 0.75, low is -320 and high 320: pivot 0.5 refers to 0,
    // pivot 0 to -320.
    const Vec2 reference{low.x + (high.x - low.x) * m_pivot.x,
                         low.y + (high.y - low.y) * m_pivot.y};
    return reference + m_anchoredPosition;
}

void RectLayout::adoptExternalPosition() const {
    // Before the first write there is nothing to compare with, so a position already in the
    // transform is not adopted and the first write replaces its x and y.
    if (!m_written || !attached()) {
        return;
    }
    const Vec2 current = sceneObject().transform().localPosition().xy();
    // If 10 was written and the transform now holds 15, the anchored position grows by 5.
    // Remembering the new value stops the same move from being counted twice.
    if (current != m_writtenPosition) {
        m_anchoredPosition = m_anchoredPosition + (current - m_writtenPosition);
        m_writtenPosition = current;
    }
}

void RectLayout::writeTransform(const Rect& parent) {
    if (!attached()) {
        return;
    }
    adoptExternalPosition();
    const Vec2 position = pivotPositionIn(parent);
    Transform& transform = sceneObject().transform();
    // Starts from the current position so that z survives; layout decides x and y alone.
    Vec3 local = transform.localPosition();
    local.x = position.x;
    local.y = position.y;
    transform.setLocalPosition(local);
    m_writtenPosition = position;
    m_written = true;
}

Affine2 RectLayout::localToWorld() const {
    return objectToWorld(sceneObject());
}

Vec2 RectLayout::worldCenter() const {
    return localToWorld().apply(rect().center());
}

Rect RectLayout::objectRect(const SceneObject& object) {
    if (const RectRoot* root = rootOf(object)) {
        return root->rootRect();
    }
    // Asked after the root test, because a root's rectangle overrides the layout fields on the
    // same object.
    if (const auto* layout = object.getComponent<RectLayout>()) {
        return layout->rect();
    }
    // A plain object lays its children out in the rectangle it sits in.
    return object.parent() != nullptr ? objectRect(*object.parent()) : defaultRootRect();
}

// World (0, 0) lands in the middle of the picture; at 1280 by 720, world (100, 50) becomes pixel
// (740, 310).
Affine2 RectLayout::worldToPixels(int renderWidth, int renderHeight) {
    return {1, 0, 0, -1, renderWidth * 0.5f, renderHeight * 0.5f};
}

Affine2 RectLayout::objectToWorld(const SceneObject& object) {
    if (const RectRoot* root = rootOf(object)) {
        // The climb ends here: the root's own transform and anything above it do not count.
        return root->rootToWorld();
    }
    const Transform& transform = object.transform();
    Affine2 local = transform.localToParent();
    if (const auto* layout = object.getComponent<RectLayout>()) {
        const Rect parent =
            object.parent() != nullptr ? objectRect(*object.parent()) : defaultRootRect();
        // The position is worked out afresh from the anchors, as the transform may predate a
        // change of the parent's size. Outside moves must be adopted first or they would be lost
        // from the map.
        layout->adoptExternalPosition();
        local = Affine2::fromParts(layout->pivotPositionIn(parent), transform.localRotation().z,
                                   {transform.localScale().x, transform.localScale().y});
    }
    return object.parent() != nullptr ? objectToWorld(*object.parent()) * local : local;
}

RectLayout* RectLayout::findByPath(const SceneObject& owner, const std::string& path,
                                   std::string_view role) {
    // An empty path returns without logging, so a caller can leave the reference unset; a missing
    // object and one without a layout both log.
    if (path.empty()) {
        return nullptr;
    }
    SceneObject* found = owner.find(path);
    RectLayout* layout = found != nullptr ? found->getComponent<RectLayout>() : nullptr;
    if (layout == nullptr) {
        Log::error(owner.name() + ": no laid-out object at \"" + path + "\" for the " +
                   std::string(role));
    }
    return layout;
}

}  // namespace engine
