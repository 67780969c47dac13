/*
 * Works out where a UI rectangle sits within its parent's and keeps the object's transform in step
 * with the result. Rectangles are looked up towards the root: rect() asks objectRect() for the
 * parent's, which climbs until a RectRoot or the default rectangle supplies one, while resolve()
 * is handed it by a top-down pass. The field setters change the placement in force, then call
 * writeTransform(), which records what it wrote. adoptExternalPosition() compares the transform
 * with that record to fold outside moves into the anchored position, so it must run before the
 * transform is overwritten.
 */
#include "engine/scene/RectLayout.h"

#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

// The search goes on past a RectRoot whose isRootRect() is false, so a nested canvas is treated
// like any other object.
const RectRoot* rootOf(const SceneObject& object) {
    for (size_t i = 0; i < object.componentCount(); ++i) {
        if (const auto* root = dynamic_cast<const RectRoot*>(object.component(i));
            root != nullptr && root->isRootRect()) {
            return root;
        }
    }
    return nullptr;
}

Rect defaultRootRect() {
    const Vec2 size = RectLayout::kDefaultRootSize;
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

}  // namespace

// ---- placements ---------------------------------------------------------------------------

void RectLayout::setUprightPlacement(const RectPlacement& placement) {
    // An outside move not yet taken in belongs to the placement written last; clearing m_written
    // below would lose it.
    adoptExternalPosition();
    m_upright = placement;
    noteChange();
    m_written = false;
    writeTransform(parentRect());
}

bool RectLayout::uprightInForce() const {
    if (!m_upright || !attached()) {
        return false;
    }
    // The nearest root decides, starting with the object itself; with no root above, the wide
    // placement applies.
    for (const SceneObject* object = &sceneObject(); object != nullptr; object = object->parent()) {
        if (const RectRoot* root = rootOf(*object)) {
            return root->designUpright();
        }
    }
    return false;
}

RectPlacement& RectLayout::placementFor(bool upright) const {
    return upright && m_upright ? *m_upright : m_wide;
}

RectPlacement& RectLayout::current() const {
    return placementFor(uprightInForce());
}

// ---- fields -------------------------------------------------------------------------------

void RectLayout::setAnchorMin(Vec2 anchor) {
    adoptExternalPosition();
    // The anchored position stays as it is, so the object moves along with its reference point.
    changeShown(current().anchorMin, anchor);
    writeTransform(parentRect());
}

void RectLayout::setAnchorMax(Vec2 anchor) {
    adoptExternalPosition();
    changeShown(current().anchorMax, anchor);
    writeTransform(parentRect());
}

void RectLayout::setPivot(Vec2 pivot) {
    adoptExternalPosition();
    changeShown(current().pivot, pivot);
    writeTransform(parentRect());
}

void RectLayout::setSizeDelta(Vec2 sizeDelta) {
    adoptExternalPosition();
    changeShown(current().sizeDelta, sizeDelta);
    writeTransform(parentRect());
}

Vec2 RectLayout::anchoredPosition() const {
    adoptExternalPosition();
    return current().anchoredPosition;
}

void RectLayout::setAnchoredPosition(Vec2 position) {
    changeShown(current().anchoredPosition, position);
    // Stops writeTransform() from adding a pending outside move to the position just set: written
    // at 10, moved to 15 and now set to 0, it would otherwise end at 5.
    m_written = false;
    writeTransform(parentRect());
}

void RectLayout::setSize(Vec2 size) {
    setSizeWithCurrentAnchors(0, size.x);
    setSizeWithCurrentAnchors(1, size.y);
}

void RectLayout::setSizeWithCurrentAnchors(int axis, float size) {
    const Rect parent = parentRect();
    const RectPlacement& placed = current();
    Vec2 delta = placed.sizeDelta;
    if (axis == 0) {
        // Solves sizedIn() for the delta: anchors 0 and 1 in a parent 1280 wide and a wanted width
        // of 1000 give -280.
        delta.x = size - (placed.anchorMax.x - placed.anchorMin.x) * parent.width;
    } else {
        delta.y = size - (placed.anchorMax.y - placed.anchorMin.y) * parent.height;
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

Rect RectLayout::sizedIn(const Rect& parent, const RectPlacement& placed) {
    const float width =
        (placed.anchorMax.x - placed.anchorMin.x) * parent.width + placed.sizeDelta.x;
    const float height =
        (placed.anchorMax.y - placed.anchorMin.y) * parent.height + placed.sizeDelta.y;
    // Puts the origin at the pivot: width 200 with pivot 0.5 starts at x = -100, with pivot 0 at x
    // = 0.
    return {-placed.pivot.x * width, -placed.pivot.y * height, width, height};
}

Rect RectLayout::rect() const {
    if (const RectRoot* root = attached() ? rootOf(sceneObject()) : nullptr) {
        return root->rootRect();
    }
    return sizedIn(parentRect(), current());
}

Rect RectLayout::resolve(const Rect& parent) {
    if (const RectRoot* root = rootOf(sceneObject())) {
        return root->rootRect();
    }
    // The tree is walked for the orientation once: this runs for every object on every frame.
    const bool upright = uprightInForce();
    writeTransform(parent, upright);
    return sizedIn(parent, placementFor(upright));
}

Vec2 RectLayout::pivotPositionIn(const Rect& parent, const RectPlacement& placed) {
    const Vec2 low{parent.x + placed.anchorMin.x * parent.width,
                   parent.y + placed.anchorMin.y * parent.height};
    const Vec2 high{parent.x + placed.anchorMax.x * parent.width,
                    parent.y + placed.anchorMax.y * parent.height};
    // The pivot fraction also picks the point between the anchors. In a parent from x = -640 to
    // 640, anchors 0 and 1 with pivot 0 give -640; an anchored position of 20 then puts the pivot
    // at -620.
    const Vec2 reference{low.x + (high.x - low.x) * placed.pivot.x,
                         low.y + (high.y - low.y) * placed.pivot.y};
    return reference + placed.anchoredPosition;
}

void RectLayout::adoptExternalPosition() const {
    if (!m_written || !attached()) {
        return;
    }
    const Vec2 now = sceneObject().transform().localPosition().xy();
    // An exact comparison works because the very value written was kept. Written at 100 and found
    // at 130, the anchored position grows by 30.
    if (now != m_writtenPosition) {
        // The move belongs to the placement the transform was written from, even when the
        // screen has turned since.
        RectPlacement& placed = m_writtenUpright && m_upright ? *m_upright : m_wide;
        placed.anchoredPosition = placed.anchoredPosition + (now - m_writtenPosition);
        // Without this the next call would add the same move again.
        m_writtenPosition = now;
    }
}

void RectLayout::writeTransform(const Rect& parent) {
    writeTransform(parent, uprightInForce());
}

void RectLayout::writeTransform(const Rect& parent, bool upright) {
    if (!attached()) {
        return;
    }
    // Has to come before the position is computed, or an outside move would be overwritten. Only x
    // and y are replaced below; z stays with whoever set it.
    adoptExternalPosition();
    const Vec2 position = pivotPositionIn(parent, placementFor(upright));
    Transform& transform = sceneObject().transform();
    Vec3 local = transform.localPosition();
    local.x = position.x;
    local.y = position.y;
    transform.setLocalPosition(local);
    m_writtenPosition = position;
    // Remembers which placement produced this position, so that a later outside move is credited
    // to it.
    m_writtenUpright = upright;
    m_written = true;
}

Affine2 RectLayout::localToWorld() const {
    return objectToWorld(sceneObject());
}

Vec2 RectLayout::worldCenter() const {
    // The rectangle is relative to the pivot, so its centre is the origin only when the pivot is
    // in the middle.
    return localToWorld().apply(rect().center());
}

Rect RectLayout::objectRect(const SceneObject& object) {
    if (const RectRoot* root = rootOf(object)) {
        return root->rootRect();
    }
    if (const auto* layout = object.getComponent<RectLayout>()) {
        return layout->rect();
    }
    // A plain object lays its children out in the rectangle it sits in.
    return object.parent() != nullptr ? objectRect(*object.parent()) : defaultRootRect();
}

Affine2 RectLayout::worldToPixels(int renderWidth, int renderHeight) {
    // For 1280 by 720 pixels, world (0, 0) lands on (640, 360) and world (-640, 360) on the top
    // left pixel corner (0, 0).
    return {1, 0, 0, -1, renderWidth * 0.5f, renderHeight * 0.5f};
}

Affine2 RectLayout::objectToWorld(const SceneObject& object) {
    if (const RectRoot* root = rootOf(object)) {
        return root->rootToWorld();
    }
    const Transform& transform = object.transform();
    Affine2 local = transform.localToParent();
    if (const auto* layout = object.getComponent<RectLayout>()) {
        const Rect parent =
            object.parent() != nullptr ? objectRect(*object.parent()) : defaultRootRect();
        // The position is computed afresh from the placement, since the transform may lag behind a
        // change to a parent's rectangle; outside moves must therefore be taken in first.
        layout->adoptExternalPosition();
        local = Affine2::fromParts(pivotPositionIn(parent, layout->current()),
                                   transform.localRotation().z,
                                   {transform.localScale().x, transform.localScale().y});
    }
    // The object's own map applies first, then its parent's, up to a root, whose rootToWorld()
    // ends the climb.
    return object.parent() != nullptr ? objectToWorld(*object.parent()) * local : local;
}

RectLayout* RectLayout::findByPath(const SceneObject& owner, const std::string& path,
                                   std::string_view role) {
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
