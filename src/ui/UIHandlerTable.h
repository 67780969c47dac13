#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

class UIBase;

/// The methods of a page class that can be called by name (UIManager::setUIDoFunc).
/// A page class lists its callable methods once, in a static table:
///
///     const UIHandlerTable& Page_End::uiHandlers() const {
///         static const UIHandlerTable table =
///             UIHandlerTable().add("setData", &Page_End::setData);
///         return table;
///     }
///
/// A call must match its method: no argument for a method without one, and exactly one of
/// the method's own argument type otherwise. Anything else is refused, so that a slip in a
/// caller shows up as an error line rather than as a method run with a made-up value.
class UIHandlerTable {
public:
    /// A method without an argument.
    template <class Page>
    UIHandlerTable& add(std::string name, void (Page::*method)()) {
        m_handlers[std::move(name)] = {std::nullopt, {}, [method](UIBase& page, const std::any&) {
                                           (static_cast<Page&>(page).*method)();
                                       }};
        return *this;
    }

    /// A method with one argument, taken by value or by reference.
    template <class Page, class Arg>
    UIHandlerTable& add(std::string name, void (Page::*method)(Arg)) {
        using Value = std::remove_cvref_t<Arg>;
        m_handlers[std::move(name)] = {
            std::type_index(typeid(Value)), typeName(typeid(Value)),
            [method](UIBase& page, const std::any& param) {
                (static_cast<Page&>(page).*method)(*std::any_cast<Value>(&param));
            }};
        return *this;
    }

    enum class Outcome { Called, NoSuchMethod, WrongArgument };

    /// Whether a call of `name` with `param` would run: Called when it matches its method.
    Outcome check(std::string_view name, const std::any& param) const;

    /// Calls the method named `name` on `page`, if the call matches it.
    Outcome invoke(UIBase& page, std::string_view name, const std::any& param) const;

    /// Why a call of `name` with `param` does not match, for an error line: what the method
    /// takes and what the call brought ("setData takes one int argument, the call has none").
    std::string mismatch(std::string_view name, const std::any& param) const;

    /// A readable name of a type: "int", "std::string", "engine::Vec2".
    static std::string typeName(const std::type_info& type);

private:
    struct Handler {
        /// The argument type, or none for a method without an argument.
        std::optional<std::type_index> argument;
        /// Its readable name, for error lines.
        std::string argumentName;
        /// Runs the method; only called once the argument has been checked.
        std::function<void(UIBase&, const std::any&)> call;
    };

    std::map<std::string, Handler, std::less<>> m_handlers;
};
