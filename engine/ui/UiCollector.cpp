/*
 * Flattens the scene tree into draw commands and pointer targets, both in painting order. A Walker
 * goes down from the roots depth first and hands transform, rectangle, clip, canvas scale and
 * alpha to the children by value, so nothing leaks between siblings. A canvas met on the way opens
 * a group; finish sorts the groups and joins them into the frame, so it must come after the last
 * walk. hitTest later reads that frame backwards, without walking the tree again. The pixel
 * conversions for single objects need no frame.
 */
#include "engine/ui/UiCollector.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"

namespace engine {

namespace {

struct Group {
    int order = 0;
    size_t sequence = 0;
    DrawList commands;
    std::vector<HitTarget> hits;
};

// A disabled clip means no limit, so the other one is returned unchanged. Clips that do not meet
// give a size of 0 but stay enabled, which hides everything instead of nothing: x 0 width 100 with
// x 80 width 50 leaves x 80 width 20, with x 150 it leaves width 0.
PixelClip intersect(const PixelClip& a, const PixelClip& b) {
    if (!a.enabled) {
        return b;
    }
    if (!b.enabled) {
        return a;
    }
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    return {true, left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The upright pixel box around a rectangle that may be turned. Four corners are needed because a
// rotation can make another corner the outermost. A square of 100 pixels turned by 45 degrees gets
// a box about 141 wide, so a mask on it clips more loosely than its shape.
PixelClip boundsOf(const Affine2& toPixels, const Rect& rect) {
    const Vec2 corners[] = {toPixels.apply(rect.min()), toPixels.apply(rect.max()),
                            toPixels.apply({rect.x, rect.y + rect.height}),
                            toPixels.apply({rect.x + rect.width, rect.y})};
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Vec2& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    // The edges are rounded and the size taken from them, so that rectangles sharing an edge also
    // share it in pixels. Edges at 0.4 and 10.6 give x 0 and width 11, where rounding the width of
    // 10.2 would give 10.
    const int x = static_cast<int>(std::lround(left));
    const int y = static_cast<int>(std::lround(top));
    return {true, x, y, static_cast<int>(std::lround(right)) - x,
            static_cast<int>(std::lround(bottom)) - y};
}

bool clipContains(const PixelClip& clip, Vec2 pixel) {
    return !clip.enabled || (pixel.x >= clip.x && pixel.x < clip.x + clip.width &&
                             pixel.y >= clip.y && pixel.y < clip.y + clip.height);
}

class Walker {
public:
    Walker(int width, int height, bool wantCommands, bool wantHits,
           const SceneObject* branch = nullptr)
        : m_worldToPixels(RectLayout::worldToPixels(width, height)),
          m_wantCommands(wantCommands),
          m_wantHits(wantHits),
          m_branch(branch) {}

    /// What is passed down the tree besides the geometry.
    struct Inherited {
        /// The product of the CanvasGroup alphas above.
        float alpha = 1;
        /// Inside the branch being collected (everything is, when no branch is asked for).
        bool inBranch = true;
    };

    // Visits an object before its children, so a parent is painted beneath them and later siblings
    // on top. A group of -1 means that no canvas lies above; until one does, layout goes on but
    // nothing is drawn or hit.
    void walk(SceneObject& object, const Affine2& parentWorld, const Rect& parentRect,
              PixelClip clip, int group, float canvasScale, Inherited inherited) {
        if (!object.activeSelf()) {
            return;
        }
        inherited.inBranch = inherited.inBranch || &object == m_branch;
        // One look at each component: this pass runs on every frame, idle ones included.
        Canvas* canvas = nullptr;
        RectLayout* layout = nullptr;
        bool masks = false;
        bool draws = false;
        for (size_t i = 0; i < object.componentCount(); ++i) {
            Component* component = object.component(i);
            // Exact type comparisons spare these components the slower cast, but a class derived
            // from one of the five is not recognised here. Where an object has two layouts or
            // canvases, the first counts.
            const std::type_info& type = typeid(*component);
            if (type == typeid(RectLayout)) {
                layout = layout != nullptr ? layout : static_cast<RectLayout*>(component);
            } else if (type == typeid(Canvas)) {
                canvas = canvas != nullptr ? canvas : static_cast<Canvas*>(component);
            } else if (type == typeid(RectMask)) {
                masks = masks || component->isActiveAndEnabled();
            } else if (type == typeid(Camera)) {
                noteCamera(*static_cast<Camera*>(component));
            } else if (type == typeid(CanvasGroup)) {
                if (component->isActiveAndEnabled()) {
                    inherited.alpha *= static_cast<CanvasGroup*>(component)->alpha();
                }
            } else if (!draws && dynamic_cast<Graphic*>(component) != nullptr) {
                draws = true;
            }
        }
        // Tested after the loop, so a camera on this same object has been noted already; cameras
        // further down are left out with the rest of the subtree.
        if (canvas != nullptr && !canvas->enabled()) {
            return;
        }
        Rect rect = parentRect;
        Affine2 world;
        // The outermost canvas sets the root rectangle and scale for what lies below. A nested one
        // is laid out like an ordinary object, yet still opens a group.
        if (canvas != nullptr && group < 0) {
            rect = canvas->rootRect();
            world = canvas->rootToWorld();
            canvasScale = canvas->scaleFactor();
        } else {
            const Transform& transform = object.transform();
            if (layout != nullptr) {
                rect = layout->resolve(parentRect);
            }
            world = parentWorld *
                    Affine2::fromParts(transform.localPosition().xy(), transform.localRotation().z,
                                       {transform.localScale().x, transform.localScale().y});
        }
        if (canvas != nullptr) {
            // A group is known by its index because m_groups may move in memory as it grows. A
            // nested canvas opens its group after the outer one, so at equal sorting order it is
            // painted over all of the outer canvas, later siblings included.
            m_groups.push_back({canvas->sortingOrder(), m_groups.size(), {}, {}});
            group = static_cast<int>(m_groups.size()) - 1;
        }
        if (group >= 0 && (masks || draws)) {
            const Affine2 toPixels = m_worldToPixels * world;
            if (masks) {
                // The mask's own graphics are clipped too, as the clip shrinks before describe. An
                // empty clip ends the walk here, since nothing below could show or be hit.
                clip = intersect(clip, boundsOf(toPixels, rect));
                if (clip.width <= 0 || clip.height <= 0) {
                    return;
                }
            }
            // Objects outside the branch are still walked: the rectangles, masks and alpha above
            // the branch decide how it looks.
            if (draws && inherited.inBranch) {
                describe(object, toPixels, rect, clip, group, canvasScale, inherited.alpha);
            }
        }
        for (size_t i = 0; i < object.childCount(); ++i) {
            walk(*object.child(i), world, rect, clip, group, canvasScale, inherited);
        }
    }

    const Camera* camera() const { return m_camera; }

    void finish(UiFrame& frame) {
        // The sort must be stable: canvases of equal order keep the order in which the walk met
        // them.
        std::stable_sort(m_groups.begin(), m_groups.end(),
                         [](const Group& a, const Group& b) { return a.order < b.order; });
        for (Group& group : m_groups) {
            for (DrawCommand& command : group.commands) {
                frame.commands.push_back(std::move(command));
            }
            for (HitTarget& hit : group.hits) {
                frame.hits.push_back(std::move(hit));
            }
        }
    }

private:
    void noteCamera(const Camera& camera) {
        // The lowest depth wins, and among equals the first one met: depths 1, 0, 0 select the
        // second camera.
        if (camera.isActiveAndEnabled() &&
            (m_camera == nullptr || camera.depth() < m_camera->depth())) {
            m_camera = &camera;
        }
    }

    void describe(SceneObject& object, const Affine2& toPixels, const Rect& rect,
                  const PixelClip& clip, int group, float canvasScale, float alpha) {
        for (size_t i = 0; i < object.componentCount(); ++i) {
            auto* graphic = dynamic_cast<Graphic*>(object.component(i));
            if (graphic == nullptr || !graphic->isActiveAndEnabled()) {
                continue;
            }
            // A faded-out group draws nothing, yet its controls still take the pointer.
            if (m_wantCommands && alpha > 0) {
                DrawList& commands = m_groups[group].commands;
                // A graphic may append several commands or none, so the fade starts at this index
                // and leaves earlier graphics alone. A colour alpha of 0.8 under a group alpha of
                // 0.5 becomes 0.4.
                const size_t first = commands.size();
                graphic->describe({toPixels, rect, clip, canvasScale}, commands);
                for (size_t c = first; alpha < 1 && c < commands.size(); ++c) {
                    commands[c].color.a *= alpha;
                }
            }
            if (m_wantHits && graphic->raycastTarget()) {
                m_groups[group].hits.push_back(
                    {Weak<SceneObject>(&object), toPixels.inverse(), rect, clip});
            }
        }
    }

    Affine2 m_worldToPixels;
    bool m_wantCommands;
    bool m_wantHits;
    const SceneObject* m_branch;
    std::vector<Group> m_groups;
    const Camera* m_camera = nullptr;
};

}  // namespace

namespace {
/// From the object's own space to render pixels. An object in no scene has no screen to be
/// drawn on: its world space stands for the pixels.
Affine2 objectToPixels(const SceneObject& object) {
    Host* host = object.host();
    if (host == nullptr) {
        return RectLayout::objectToWorld(object);
    }
    const Screen& screen = host->screen();
    return RectLayout::worldToPixels(screen.renderWidth(), screen.renderHeight()) *
           RectLayout::objectToWorld(object);
}
}  // namespace

// Uses the host screen's current render size, so results match a collected frame only if that was
// collected for the same size.
Vec2 UiCollector::pixelToLocal(const SceneObject& object, Vec2 pixel) {
    return objectToPixels(object).inverse().apply(pixel);
}

Vec2 UiCollector::localToPixel(const SceneObject& object, Vec2 local) {
    return objectToPixels(object).apply(local);
}

void UiCollector::collect(Scene& scene, int renderWidth, int renderHeight, UiFrame& frame,
                          bool wantCommands, bool wantHits) {
    frame.commands.clear();
    frame.hits.clear();
    Walker walker(renderWidth, renderHeight, wantCommands, wantHits);
    const Rect root{-RectLayout::kDefaultRootSize.x * 0.5f, -RectLayout::kDefaultRootSize.y * 0.5f,
                    RectLayout::kDefaultRootSize.x, RectLayout::kDefaultRootSize.y};
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        walker.walk(*scene.root(i), Affine2{}, root, PixelClip{}, -1, 1, {});
    }
    walker.finish(frame);
    frame.background =
        walker.camera() != nullptr ? walker.camera()->backgroundColor() : Color{0, 0, 0, 1};
}

// Walks the whole scene with inBranch off at the start; it turns on at the branch and stays on
// below it. A branch that is inactive, or lies under something inactive, gives an empty list.
void UiCollector::collectBranch(Scene& scene, const SceneObject& branch, int renderWidth,
                                int renderHeight, DrawList& commands) {
    Walker walker(renderWidth, renderHeight, true, false, &branch);
    const Rect root{-RectLayout::kDefaultRootSize.x * 0.5f, -RectLayout::kDefaultRootSize.y * 0.5f,
                    RectLayout::kDefaultRootSize.x, RectLayout::kDefaultRootSize.y};
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        walker.walk(*scene.root(i), Affine2{}, root, PixelClip{}, -1, 1, {1, false});
    }
    UiFrame frame;
    walker.finish(frame);
    commands = std::move(frame.commands);
}

SceneObject* UiCollector::hitTest(const UiFrame& frame, Vec2 pixel) {
    // Backwards, because what is painted last lies on top. An object destroyed since the
    // collection leaves an empty weak reference and is passed over.
    for (auto it = frame.hits.rbegin(); it != frame.hits.rend(); ++it) {
        SceneObject* object = it->object.get();
        if (object == nullptr || !clipContains(it->clip, pixel)) {
            continue;
        }
        if (it->rect.contains(it->fromPixels.apply(pixel))) {
            return object;
        }
    }
    return nullptr;
}

}  // namespace engine
