#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Vectors.h"
#include "engine/scene/Component.h"

namespace engine {

/// An axis-aligned rectangle: its lower-left corner and its size (y grows upward in UI space).
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Something that fixes the rectangle of the top of a UI tree (a root canvas): the screen's
/// rectangle in its own units and the map from those units into the UI world.
class RectRoot {
public:
    virtual ~RectRoot() = default;
    /// Whether this object starts a UI tree; a nested canvas does not.
    virtual bool isRootRect() const = 0;
    /// The rectangle of the whole tree, centred on the object's origin.
    virtual Rect rootRect() const = 0;
    /// The map from the tree's units into the UI world (render pixels, origin at the centre).
    virtual Affine2 rootToWorld() const = 0;
    /// Whether the tree is laid out in the upright design space (a screen taller than wide),
    /// where layouts with an upright placement use it.
    virtual bool designUpright() const { return false; }
};

/// Where a rectangle sits within its parent's: anchors, pivot, size delta and anchored
/// position, as RectLayout describes them.
struct RectPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
    friend bool operator==(const RectPlacement&, const RectPlacement&) = default;
};

/// The rectangle of a UI object, placed within its parent's rectangle. The anchors are
/// fractions of the parent's rectangle (min and max corner); the size delta is what the
/// rectangle adds to the span between the anchors; the anchored position moves the pivot away
/// from its reference point between the anchors. The object's transform keeps the resolved
/// pivot position, so code that reads or sets the local position sees layout results, and a
/// local position set from outside moves the anchored position along with it.
/// A layout may carry a second placement for the upright design space; while its tree is laid
/// out upright that placement is in force, and every read and write goes to it, so one
/// template serves both orientations and a rotation moves the object at once.
class RectLayout : public Cloneable<RectLayout> {
public:
    /// The rectangle objects without a layout above them resolve in (the design size).
    static constexpr Vec2 kDefaultRootSize{1280, 720};

    /// The placement used in the upright design space; without one the object sits there as
    /// it does on a wide screen.
    void setUprightPlacement(const RectPlacement& placement);
    const std::optional<RectPlacement>& uprightPlacement() const { return m_upright; }
    /// Whether the upright placement is the one in force now.
    bool uprightInForce() const;

    /// The lower-left anchor, as fractions of the parent's rectangle.
    Vec2 anchorMin() const { return current().anchorMin; }
    void setAnchorMin(Vec2 anchor);
    /// The upper-right anchor, as fractions of the parent's rectangle.
    Vec2 anchorMax() const { return current().anchorMax; }
    void setAnchorMax(Vec2 anchor);
    /// The point the rectangle is placed and turned by, as fractions of its own size.
    Vec2 pivot() const { return current().pivot; }
    void setPivot(Vec2 pivot);
    /// What the rectangle adds to the span between its anchors.
    Vec2 sizeDelta() const { return current().sizeDelta; }
    void setSizeDelta(Vec2 sizeDelta);
    /// The pivot's offset from its reference point between the anchors.
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 position);

    /// The resolved rectangle in the object's own units, with the pivot at the origin.
    Rect rect() const;
    /// The resolved size.
    Vec2 size() const { return rect().size(); }
    /// Sets the size on both axes, keeping the anchors.
    void setSize(Vec2 size);
    /// Sets the width (axis 0) or height (axis 1), keeping the anchors.
    void setSizeWithCurrentAnchors(int axis, float size);

    /// The rectangle of the parent this one is placed in.
    Rect parentRect() const;
    /// Resolves against a known parent rectangle (for top-down passes), writes the pivot
    /// position into the transform, and returns the rectangle as rect() does.
    Rect resolve(const Rect& parentRect);
    /// The map from this object's units into the UI world.
    Affine2 localToWorld() const;
    /// The world position of the centre of the rectangle.
    Vec2 worldCenter() const;

    /// The map from UI world units into render pixels (y grows downwards in pixels).
    static Affine2 worldToPixels(int renderWidth, int renderHeight);
    /// The map from any object's units into the UI world, through layouts and transforms.
    static Affine2 objectToWorld(const SceneObject& object);
    /// The rectangle any object lays its children out in.
    static Rect objectRect(const SceneObject& object);
    /// The layout of the object at child path `path` below `owner`; logs an error naming the
    /// owner and its `role` for that object when there is none. An empty path finds nothing.
    static RectLayout* findByPath(const SceneObject& owner, const std::string& path,
                                  std::string_view role);

private:
    RectPlacement& placementFor(bool upright) const;
    RectPlacement& current() const;
    static Rect sizedIn(const Rect& parentRect, const RectPlacement& placement);
    static Vec2 pivotPositionIn(const Rect& parentRect, const RectPlacement& placement);
    void adoptExternalPosition() const;
    void writeTransform(const Rect& parentRect);
    void writeTransform(const Rect& parentRect, bool upright);

    // Mutable: reading the anchored position takes in outside moves of the transform.
    mutable RectPlacement m_wide;
    mutable std::optional<RectPlacement> m_upright;
    // The pivot position last written into the transform, to notice outside changes.
    mutable Vec2 m_writtenPosition{0, 0};
    mutable bool m_written = false;
    mutable bool m_writtenUpright = false;
};

}  // namespace engine
