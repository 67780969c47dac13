/*
 * Turns a template's JSON text into a detached tree of scene objects, stopping at the first error
 * found. The text passes a nesting check and a parse that does not throw, then one Parser walks
 * the values depth first: object() fills a node through its helpers, and children() calls object()
 * again for each entry. That Parser carries the object count and the factory context through the
 * whole walk. The context's path has to be set before each factory runs. Errors travel up as
 * Result or Status values, and the unique pointers free the partly built nodes on the way.
 */
#include "engine/assets/TemplateLoader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/Vectors.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/RectLayout.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// The root's path is empty, so its members are named without a leading dot: "name", not ".name".
std::string joinPath(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// For path "children[1]", key "components" and index 2 this gives "children[1].components[2]".
std::string indexed(const std::string& path, const std::string& key, size_t index) {
    return joinPath(path, key + "[" + std::to_string(index) + "]");
}

/// Gives factories the template's images and the place being read, and logs missing images.
class LoaderContext : public TemplateContext {
public:
    LoaderContext(const std::string& templateName, const SpriteLookup& sprites)
        : m_templateName(templateName), m_sprites(sprites) {}

    // Has to be called before each factory, since where() and the missing image message read the
    // path while the factory runs.
    void setPath(std::string path) { m_path = std::move(path); }

    // A missing image does not fail the template by itself: it is logged with its place and the
    // factory gets nullptr. An empty lookup function counts as finding nothing, because calling it
    // would throw.
    std::shared_ptr<const Sprite> sprite(std::string_view name) override {
        std::shared_ptr<const Sprite> found = m_sprites ? m_sprites(name) : nullptr;
        if (!found) {
            Log::error(where() + ": no image named \"" + std::string(name) +
                       "\" in the template's bundle or its dependencies");
        }
        return found;
    }

    std::string where() const override { return m_templateName + ": " + m_path; }

private:
    // Both references belong to the caller of load(), so a context must not outlive that call.
    const std::string& m_templateName;
    const SpriteLookup& m_sprites;
    std::string m_path;
};

// Builds the tree of one template. The object count is never reset, so each template needs a
// Parser of its own.
class Parser {
public:
    // The root is at depth 0 and depth 128 still passes, so a branch may hold 129 objects from the
    // root down.
    static constexpr size_t kMaxDepth = 128;

    Parser(const std::string& templateName, const ComponentRegistry& components,
           const SpriteLookup& sprites)
        : m_templateName(templateName),
          m_components(components),
          m_context(templateName, sprites) {}

    // Builds one object with all its descendants. The node belongs to this call until it is
    // returned, so a failure in any step drops the whole subtree. Objects are counted before their
    // children are read, which stops an oversized template at the first object past the limit.
    Result<std::unique_ptr<SceneObject>> object(const Json& json, const std::string& path,
                                                size_t depth = 0) {
        if (!json.is_object()) {
            return fail(path, "an object is required");
        }
        // Each level is a call; a damaged file must not run the stack out.
        if (depth > kMaxDepth) {
            return fail(path,
                        "children nested more than " + std::to_string(kMaxDepth) + " levels deep");
        }
        // Every object is built and later walked by the pages: a template of hundreds of
        // thousands is damage, not design.
        if (++m_objects > TemplateLoader::kMaxObjects) {
            return fail(path, "more than " + std::to_string(TemplateLoader::kMaxObjects) +
                                  " objects in one template");
        }
        // An object without a "name" keeps the template's name, at any level of the tree.
        auto node = std::make_unique<SceneObject>(m_templateName);
        if (auto status = identity(json, path, *node); !status) {
            return Error{status.error()};
        }
        if (auto status = placement(json, path, *node); !status) {
            return Error{status.error()};
        }
        // Runs after placement(), so a RectLayout is added ahead of the listed components.
        if (auto status = components(json, path, *node); !status) {
            return Error{status.error()};
        }
        if (auto status = children(json, path, *node, depth); !status) {
            return Error{status.error()};
        }
        return node;
    }

private:
    // A problem with the root itself has no path: "Menu: an object is required".
    Error fail(const std::string& path, const std::string& problem) const {
        return Error{m_templateName + ": " + (path.empty() ? problem : path + ": " + problem)};
    }

    // A member left out keeps the node's own default. One that is present with null is an error,
    // since contains() finds it and the type check then refuses it.
    Status identity(const Json& json, const std::string& path, SceneObject& node) {
        if (json.contains("name")) {
            if (!json["name"].is_string()) {
                return fail(joinPath(path, "name"), "a text is required");
            }
            // Taken by reference so that an overlong name is measured without being copied.
            const auto& name = json["name"].get_ref<const std::string&>();
            // Names are child paths, compared and logged: a long one is never meant.
            if (name.size() > TemplateLoader::kMaxNameBytes) {
                return fail(joinPath(path, "name"),
                            "a name of " + std::to_string(name.size()) + " bytes; at most " +
                                std::to_string(TemplateLoader::kMaxNameBytes) + " are allowed");
            }
            node.setName(name);
        }
        if (json.contains("active")) {
            if (!json["active"].is_boolean()) {
                return fail(joinPath(path, "active"), "true or false is required");
            }
            node.setActive(json["active"].get<bool>());
        }
        if (json.contains("layer")) {
            // Goes by how the number is written: 5 passes, 5.0 is a floating-point value and is
            // refused.
            if (!json["layer"].is_number_integer()) {
                return fail(joinPath(path, "layer"), "a whole number is required");
            }
            node.setLayer(json["layer"].get<int>());
        }
        return {};
    }

    Result<Vec2> vec2(const Json& json, const std::string& path) const {
        if (!json.is_array() || json.size() != 2 || !json[0].is_number() || !json[1].is_number()) {
            return fail(path, "two numbers [x, y] are required");
        }
        return Vec2{json[0].get<float>(), json[1].get<float>()};
    }

    // 2 becomes (2, 2, 2), [2, 3] becomes (2, 3, 1) and [2, 3, 4] is taken as it is.
    Result<Vec3> scale(const Json& json, const std::string& path) const {
        if (json.is_number()) {
            const float uniform = json.get<float>();
            return Vec3{uniform, uniform, uniform};
        }
        // The array test comes first because size() also counts an object's members, and the
        // indexing below needs an array.
        const bool numbers = json.is_array() && (json.size() == 2 || json.size() == 3) &&
                             std::all_of(json.begin(), json.end(),
                                         [](const Json& item) { return item.is_number(); });
        if (!numbers) {
            return fail(path, "a number or two or three numbers are required");
        }
        return Vec3{json[0].get<float>(), json[1].get<float>(),
                    json.size() == 3 ? json[2].get<float>() : 1.0f};
    }

    /// Reads a "rect" or "rectUpright" block over `placement`: members left out keep the
    /// values they had.
    Status rect(const Json& json, const std::string& path, RectPlacement& placement) const {
        if (!json.is_object()) {
            return fail(path, "an object is required");
        }
        const std::pair<const char*, Vec2 RectPlacement::*> fields[] = {
            {"anchorMin", &RectPlacement::anchorMin},
            {"anchorMax", &RectPlacement::anchorMax},
            {"pivot", &RectPlacement::pivot},
            {"size", &RectPlacement::sizeDelta},
            {"pos", &RectPlacement::anchoredPosition}};
        // Read into a copy, so a bad member leaves the caller's placement as it was.
        RectPlacement read = placement;
        for (const auto& [key, member] : fields) {
            if (!json.contains(key)) {
                continue;
            }
            auto value = vec2(json[key], joinPath(path, key));
            if (!value) {
                return Error{value.error()};
            }
            read.*member = *value;
        }
        placement = read;
        return {};
    }

    // The scale goes to the transform whether or not there is a rect. An object with neither
    // "rect" nor "rectUpright" gets no RectLayout from here.
    Status placement(const Json& json, const std::string& path, SceneObject& node) {
        if (json.contains("scale")) {
            auto value = scale(json["scale"], joinPath(path, "scale"));
            if (!value) {
                return Error{value.error()};
            }
            node.transform().setLocalScale(*value);
        }
        if (!json.contains("rect") && !json.contains("rectUpright")) {
            return {};
        }
        // When only "rectUpright" is given, RectPlacement's defaults serve as the wide placement
        // and as the base of the upright one.
        RectPlacement wide;
        if (json.contains("rect")) {
            if (auto status = rect(json["rect"], joinPath(path, "rect"), wide); !status) {
                return status;
            }
        }
        auto layout = std::make_unique<RectLayout>();
        applyPlacement(wide, *layout);
        if (json.contains("rectUpright")) {
            // The upright placement is the wide one with the members it names changed.
            RectPlacement upright = wide;
            // With "rect" giving size [100, 50] and pos [0, 10], a "rectUpright" of just pos [0,
            // 40] yields size [100, 50] at [0, 40].
            if (auto status = rect(json["rectUpright"], joinPath(path, "rectUpright"), upright);
                !status) {
                return status;
            }
            layout->setUprightPlacement(upright);
        }
        node.addComponent(std::move(layout));
        return {};
    }

    /// Applied in this order: the position is placed by the others.
    static void applyPlacement(const RectPlacement& placement, RectLayout& layout) {
        layout.setAnchorMin(placement.anchorMin);
        layout.setAnchorMax(placement.anchorMax);
        layout.setPivot(placement.pivot);
        layout.setSizeDelta(placement.sizeDelta);
        layout.setAnchoredPosition(placement.anchoredPosition);
    }

    // Components are added in the order of the list, and the first bad one ends the load.
    Status components(const Json& json, const std::string& path, SceneObject& node) {
        if (!json.contains("components")) {
            return {};
        }
        const Json& list = json["components"];
        if (!list.is_array()) {
            return fail(joinPath(path, "components"), "a list is required");
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (auto status = component(list[i], indexed(path, "components", i), node); !status) {
                return status;
            }
        }
        return {};
    }

    Status component(const Json& fields, const std::string& path, SceneObject& node) {
        if (!fields.is_object()) {
            return fail(path, "an object with a \"type\" is required");
        }
        if (!fields.contains("type") || !fields["type"].is_string()) {
            return fail(joinPath(path, "type"), "a component type name is required");
        }
        const std::string type = fields["type"].get<std::string>();
        // An unknown type fails the whole template instead of being skipped.
        const ComponentFactory* factory = m_components.find(type);
        if (factory == nullptr) {
            return fail(joinPath(path, "type"), "unknown component type \"" + type + "\"");
        }
        // The context is shared by all components, so without this line a message would name the
        // place of the component before.
        m_context.setPath(path);
        auto made = runFactory(*factory, fields, path);
        if (!made) {
            return Error{made.error()};
        }
        node.addComponent(std::move(made.value()));
        return {};
    }

    // Brings the ways a factory can fail (a returned error, a null component, a thrown standard
    // exception) into one error that carries the path.
    Result<std::unique_ptr<Component>> runFactory(const ComponentFactory& factory,
                                                  const Json& fields, const std::string& path) {
        // A factory that reads a field with the wrong JSON type throws; that is bad data too.
        try {
            auto made = factory(fields, m_context);
            if (!made) {
                // Joined with a dot, not through fail(), because the factory's message starts with
                // the field: "size: too big" becomes "Menu: components[0].size: too big".
                return Error{m_templateName + ": " + path + "." + made.error()};
            }
            if (made.value() == nullptr) {
                return fail(path, "the component could not be made");
            }
            return made;
        } catch (const std::exception& error) {
            return fail(path, error.what());
        }
    }

    Status children(const Json& json, const std::string& path, SceneObject& node, size_t depth) {
        if (!json.contains("children")) {
            return {};
        }
        const Json& list = json["children"];
        if (!list.is_array()) {
            return fail(joinPath(path, "children"), "a list is required");
        }
        for (size_t i = 0; i < list.size(); ++i) {
            // The depth grows by one per level, while the object count in the Parser runs over all
            // branches.
            auto child = object(list[i], indexed(path, "children", i), depth + 1);
            if (!child) {
                return Error{child.error()};
            }
            // A child is attached only once its own subtree is complete.
            node.addChild(std::move(child.value()));
        }
        return {};
    }

    const std::string& m_templateName;
    const ComponentRegistry& m_components;
    LoaderContext m_context;
    size_t m_objects = 0;
};

/// Deeper than the builder's own limit allows, by far: such a text is refused before it is
/// parsed, so that no tree of that depth is built, walked or torn down.
constexpr size_t kMaxJsonDepth = 8192;

/// Whether the brackets of `text` nest deeper than `limit` (brackets inside strings do not
/// count).
bool nestsDeeperThan(std::string_view text, size_t limit) {
    // One pass without recursion, so the check itself cannot run out of stack. Whether brackets
    // match in kind is left to the parser.
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not end the string, while in \\" the
                // second backslash is skipped and the quote does end it.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) {
                // With a limit of 2, "[[" passes and the third "[" returns here.
                return true;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // Reached only above zero: a stray closing bracket would otherwise wrap the unsigned
            // depth round to a huge value.
            --depth;
        }
    }
    return false;
}

}  // namespace

Result<std::shared_ptr<ObjectTemplate>> TemplateLoader::load(const std::string& templateName,
                                                             std::string_view jsonText,
                                                             const ComponentRegistry& components,
                                                             const SpriteLookup& sprites) {
    // Each level of objects opens two brackets, its "children" list and its own brace, so an
    // object at depth 128 lies 257 brackets deep, well within this limit.
    if (nestsDeeperThan(jsonText, kMaxJsonDepth)) {
        return Error{templateName + ": not a template: nested more than " +
                     std::to_string(kMaxJsonDepth) + " levels deep"};
    }
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested
    // next.
    Json json = Json::parse(jsonText, nullptr, false);
    if (json.is_discarded()) {
        return Error{templateName + ": not valid JSON"};
    }
    Parser parser(templateName, components, sprites);
    auto root = parser.object(json, "");
    if (!root) {
        return Error{root.error()};
    }
    return std::make_shared<ObjectTemplate>(templateName, std::move(root.value()));
}

}  // namespace engine
