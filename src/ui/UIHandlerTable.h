#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class UIBase;

/// The methods of a page class that can be called by name (UIManager::setUIDoFunc).
/// A page class lists its callable methods once, in a static table:
///
///     const UIHandlerTable& Page_End::uiHandlers() const {
///         static const UIHandlerTable table =
///             UIHandlerTable().add("setData", &Page_End::setData);
///         return table;
///     }
class UIHandlerTable {
public:
    /// A method without an argument; an argument sent with the call is ignored.
    template <class Page>
    UIHandlerTable& add(std::string name, void (Page::*method)()) {
        m_handlers[std::move(name)] = [method](UIBase& page, const std::any&) {
            (static_cast<Page&>(page).*method)();
            return true;
        };
        return *this;
    }

    /// A method with one argument. A call without an argument passes a default value; a call
    /// whose argument has another type is refused.
    template <class Page, class Arg>
    UIHandlerTable& add(std::string name, void (Page::*method)(Arg)) {
        using Value = std::remove_cvref_t<Arg>;
        m_handlers[std::move(name)] = [method](UIBase& page, const std::any& param) {
            if (!param.has_value()) {
                (static_cast<Page&>(page).*method)(Value{});
                return true;
            }
            const Value* value = std::any_cast<Value>(&param);
            if (value == nullptr) {
                return false;
            }
            (static_cast<Page&>(page).*method)(*value);
            return true;
        };
        return *this;
    }

    enum class Outcome { Called, NoSuchMethod, WrongArgument };

    /// Calls the method named `name` on `page`.
    Outcome invoke(UIBase& page, std::string_view name, const std::any& param) const {
        auto found = m_handlers.find(name);
        if (found == m_handlers.end()) {
            return Outcome::NoSuchMethod;
        }
        return found->second(page, param) ? Outcome::Called : Outcome::WrongArgument;
    }

private:
    std::map<std::string, std::function<bool(UIBase&, const std::any&)>, std::less<>> m_handlers;
};
