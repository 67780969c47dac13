/*
 * Finds, changes and measures objects in the scene tree. Lookups resolve a name or path below a
 * node, below its parent or, through the running host, across the whole scene; the component
 * overloads step to the carrying object and share the same code, so a null along the way comes out
 * as nullptr. The coordinate functions convert points between screen, world and a widget's own
 * units with the help of UiCollector and RectLayout.
 */
#include "core/util/Util.h"

#include <array>
#include <deque>

#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/scene/RectLayout.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiCollector.h"
#include "core/ServiceSlots.h"

namespace {

// The layers the game's templates use. Layers are plain numbers in the scene tree; the names
// are the game's own and only this table gives them meaning.
struct LayerName {
    std::string_view name;
    int layer;
};
// A layer needs an entry here before SetGameObjectLayer accepts its name.
constexpr std::array<LayerName, 2> kLayers{{{"Default", 0}, {"UI", 5}}};

}  // namespace

// ---- scene tree ---------------------------------------------------------------------------

engine::SceneObject* util_detail::findActiveAnywhere(std::string_view nameOrPath) {
    engine::Host* host = ServiceSlots::host();
    return host == nullptr ? nullptr : host->scene().findActiveAnywhere(nameOrPath);
}

engine::SceneObject* Util::Child(engine::SceneObject* node, std::string_view subnode) {
    return node == nullptr ? nullptr : node->find(subnode);
}

engine::SceneObject* Util::Child(const engine::Component* node, std::string_view subnode) {
    return Child(node == nullptr ? nullptr : &node->sceneObject(), subnode);
}

engine::SceneObject* Util::Peer(engine::SceneObject* node, std::string_view subnode) {
    // The search starts at the parent, so node itself is among the candidates. For a root the
    // parent is null and Child turns that into nullptr.
    return node == nullptr ? nullptr : Child(node->parent(), subnode);
}

engine::SceneObject* Util::Peer(const engine::Component* node, std::string_view subnode) {
    return Peer(node == nullptr ? nullptr : &node->sceneObject(), subnode);
}

std::vector<engine::Weak<engine::SceneObject>> Util::FindGameObjectAllChild(
    engine::SceneObject* node) {
    std::vector<engine::Weak<engine::SceneObject>> found;
    if (node == nullptr) {
        return found;
    }
    // The queue gives the breadth-first order: for a node with children A and B, where A holds C,
    // the result is A, B, C. Raw pointers are enough here because nothing is destroyed during the
    // walk.
    std::deque<engine::SceneObject*> waiting{node};
    while (!waiting.empty()) {
        engine::SceneObject* current = waiting.front();
        waiting.pop_front();
        for (size_t i = 0; i < current->childCount(); ++i) {
            engine::SceneObject* child = current->child(i);
            found.emplace_back(child);
            waiting.push_back(child);
        }
    }
    return found;
}

void Util::FindChildPath(engine::SceneObject* parent, std::string_view name, std::string& path,
                         const std::string& mPath) {
    if (parent == nullptr) {
        return;
    }
    // A hit ends the search of this branch only; the calls for sibling branches still run and may
    // overwrite path, which is how the last match wins.
    if (parent->find(name) != nullptr) {
        path = mPath + std::string(name);
        return;
    }
    for (size_t i = 0; i < parent->childCount(); ++i) {
        engine::SceneObject* child = parent->child(i);
        if (child->childCount() > 0) {
            // Each level adds its name to the prefix: looking for "Icon" inside a child named
            // "Panel" passes "Panel/" down, and the hit there writes "Panel/Icon".
            FindChildPath(child, name, path, mPath + child->name() + "/");
        }
    }
}

void Util::ClearChild(engine::SceneObject* node) {
    if (node == nullptr) {
        return;
    }
    // Counting down reaches each child whether or not destroy() shortens the list at once. i stays
    // one above the index because an unsigned counter cannot drop below 0 to end the loop.
    for (size_t i = node->childCount(); i > 0; --i) {
        node->child(i - 1)->destroy();
    }
}

// Local rotation is left as it is.
void Util::Reset(engine::SceneObject* node) {
    if (node == nullptr) {
        return;
    }
    node->transform().setLocalScale({1, 1, 1});
    node->transform().setLocalPosition({0, 0, 0});
}

void Util::FixInstantiated(const engine::SceneObject* source, engine::SceneObject* instance) {
    if (source == nullptr || instance == nullptr) {
        return;
    }
    instance->transform().setLocalPosition(source->transform().localPosition());
    instance->transform().setLocalRotation(source->transform().localRotation());
    instance->transform().setLocalScale(source->transform().localScale());
    const auto* sourceLayout = source->getComponent<engine::RectLayout>();
    auto* instanceLayout = instance->getComponent<engine::RectLayout>();
    // With a layout on one side only there is no anchored position to carry over, and the local
    // position set above stands.
    if (sourceLayout != nullptr && instanceLayout != nullptr) {
        instanceLayout->setAnchoredPosition(sourceLayout->anchoredPosition());
    }
}

void Util::FixInstantiated(const engine::Component* source, engine::Component* instance) {
    if (source == nullptr || instance == nullptr) {
        return;
    }
    FixInstantiated(&source->sceneObject(), &instance->sceneObject());
}

engine::SceneObject* Util::FindCanvas(engine::SceneObject* node) {
    engine::Canvas* canvas =
        node != nullptr ? node->getComponentInParent<engine::Canvas>() : nullptr;
    return canvas != nullptr ? &canvas->sceneObject() : nullptr;
}

bool Util::ScreenPointToLocalPointInRectangle(const engine::SceneObject* widget,
                                              engine::Vec2 screenPoint,
                                              const engine::Camera* /*camera*/,
                                              engine::Vec2& localPoint) {
    if (widget == nullptr) {
        return false;
    }
    localPoint = engine::UiCollector::pixelToLocal(*widget, screenPoint);
    return true;
}

engine::Vec3 Util::GetWorldPointInWidget(const engine::SceneObject* widget,
                                         engine::Vec3 worldPoint) {
    // Without a widget there are no units to convert into, so the point comes back unchanged.
    if (widget == nullptr) {
        return worldPoint;
    }
    // objectToWorld leads from the widget's units to the world, so its inverse leads back. Only x
    // and y are converted; z passes through.
    const engine::Vec2 local =
        engine::RectLayout::objectToWorld(*widget).inverse().apply(worldPoint.xy());
    return {local.x, local.y, worldPoint.z};
}

engine::Vec3 Util::GetWidgetWorldPoint(const engine::SceneObject* widget) {
    if (widget == nullptr) {
        return {};
    }
    // The local position is taken as the place of the pivot, in the parent's units; without a
    // layout it also serves as the centre.
    const engine::Vec3 position = widget->transform().localPosition();
    engine::Vec2 centre = position.xy();
    if (const auto* layout = widget->getComponent<engine::RectLayout>()) {
        const engine::Rect rect = layout->rect();
        const engine::Vec2 pivot = layout->pivot();
        // Moves from the pivot to the middle of the rectangle: a 200 by 100 rectangle with pivot
        // (0, 1) shifts by (0.5 * 200, -0.5 * 100) = (100, -50).
        centre =
            centre + engine::Vec2{(0.5f - pivot.x) * rect.width, (0.5f - pivot.y) * rect.height};
    }
    const engine::SceneObject* parent = widget->parent();
    // centre is in the parent's units, so the parent's matrix and not the widget's own takes it to
    // the world; for a root it is used as the world point directly.
    const engine::Vec2 world =
        parent != nullptr ? engine::RectLayout::objectToWorld(*parent).apply(centre) : centre;
    return {world.x, world.y, position.z};
}

std::optional<int> Util::LayerFromName(std::string_view layerName) {
    for (const LayerName& entry : kLayers) {
        // The comparison is exact, so "ui" does not find "UI".
        if (entry.name == layerName) {
            return entry.layer;
        }
    }
    return std::nullopt;
}

void Util::SetGameObjectLayer(engine::SceneObject* node, std::string_view layerName) {
    if (node == nullptr) {
        return;
    }
    const std::optional<int> layer = LayerFromName(layerName);
    // This tests for a missing value, not for the number: "Default" is layer 0 and passes.
    // Resolving the name before the walk means an unknown one cannot leave the tree half changed.
    if (!layer) {
        engine::Log::error("Util.SetGameObjectLayer: unknown layer \"" + std::string(layerName) +
                           "\"; " + node->name() + " keeps its layers");
        return;
    }
    node->visit([&](engine::SceneObject& each) { each.setLayer(*layer); });
}
