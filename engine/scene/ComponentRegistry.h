#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Result.h"
#include "engine/scene/Component.h"

namespace engine {

struct Sprite;

/// What a component factory may ask of the template it is being loaded from.
class TemplateContext {
public:
    virtual ~TemplateContext() = default;
    /// An image asset by name, from the template's bundle or one it depends on; nullptr when it
    /// is missing (the context has logged that, naming the template and the JSON path).
    virtual std::shared_ptr<const Sprite> sprite(std::string_view name) = 0;
    /// The template's name and the JSON path being read, for error messages.
    virtual std::string where() const = 0;
};

/// Makes one component from its template JSON fields, or says what is wrong with them.
using ComponentFactory = std::function<Result<std::unique_ptr<Component>>(
    const nlohmann::json& fields, TemplateContext& context)>;

/// The component types that templates can name, each with its factory. The App owns one;
/// the engine's widgets add themselves when the App starts, the game may add its own.
class ComponentRegistry {
public:
    void add(std::string typeName, ComponentFactory factory) {
        m_factories[std::move(typeName)] = std::move(factory);
    }
    /// The factory for a type name, or nullptr for an unknown type.
    const ComponentFactory* find(std::string_view typeName) const {
        auto found = m_factories.find(typeName);
        return found == m_factories.end() ? nullptr : &found->second;
    }
    bool contains(std::string_view typeName) const { return find(typeName) != nullptr; }

private:
    std::map<std::string, ComponentFactory, std::less<>> m_factories;
};

}  // namespace engine
