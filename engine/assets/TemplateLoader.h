#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/base/Result.h"

namespace engine {

class ComponentRegistry;

/// Finds an image by asset name for a template being loaded; nullptr when there is none.
using SpriteLookup = std::function<std::shared_ptr<const Sprite>(std::string_view name)>;

/// Reads object templates from JSON. Each object is
///   {"name": "Btn_OK", "active": true, "layer": 5,
///    "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y], "size": [w, h],
///             "pos": [x, y]},
///    "rectUpright": {...the same members},
///    "scale": [x, y, z] (or [x, y], or one number),
///    "components": [{"type": "Image", ...fields}], "children": [ ...objects ]}
/// and every member is optional. "rect" becomes the object's RectLayout ("size" is its size
/// delta, "pos" its anchored position). "rectUpright" is the placement used while the tree is
/// laid out upright: the members it names replace those of "rect", the others are kept. Component
/// types are looked up in the registry; a factory reports a bad field as "field: what is wrong",
/// which the loader puts after the JSON path. A template holds at most kMaxObjects objects and
/// names of at most kMaxNameBytes. Every error names the template and the JSON path, e.g.
///   Menu: children[1].components[2].type: unknown component type "Foo"
class TemplateLoader {
public:
    /// The most objects one template may hold, its root and all its descendants.
    static constexpr size_t kMaxObjects = 10000;
    /// The longest object name, in bytes.
    static constexpr size_t kMaxNameBytes = 256;

    static Result<std::shared_ptr<ObjectTemplate>> load(const std::string& templateName,
                                                        std::string_view jsonText,
                                                        const ComponentRegistry& components,
                                                        const SpriteLookup& sprites);
};

}  // namespace engine
