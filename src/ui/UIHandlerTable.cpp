/*
 * Looks up a page's methods by name and calls them with an argument carried in a std::any. check
 * decides whether name and argument fit, invoke calls only after that, and mismatch words the
 * reason for a refusal.
 */
#include "ui/UIHandlerTable.h"

#include <cxxabi.h>

#include <cstdlib>

UIHandlerTable::Outcome UIHandlerTable::check(std::string_view name, const std::any& param) const {
    auto found = m_handlers.find(name);
    if (found == m_handlers.end()) {
        return Outcome::NoSuchMethod;
    }
    const std::optional<std::type_index>& argument = found->second.argument;
    // Types must be identical, as std::any converts nothing: an int doesn't fit a long parameter,
    // nor a const char* a std::string. A method without a parameter requires an empty param.
    const bool matches = argument ? param.has_value() && std::type_index(param.type()) == *argument
                                  : !param.has_value();
    return matches ? Outcome::Called : Outcome::WrongArgument;
}

UIHandlerTable::Outcome UIHandlerTable::invoke(UIBase& page, std::string_view name,
                                               const std::any& param) const {
    const Outcome outcome = check(name, param);
    if (outcome == Outcome::Called) {
        // check has already found the name, so this lookup can't miss.
        m_handlers.find(name)->second.call(page, param);
    }
    return outcome;
}

// Assumes the call was refused and doesn't test it again. A typical result is "Open takes one
// std::string argument, the call has one int argument".
std::string UIHandlerTable::mismatch(std::string_view name, const std::any& param) const {
    auto found = m_handlers.find(name);
    if (found == m_handlers.end()) {
        return std::string(name) + " is not a method of this page";
    }
    const std::optional<std::type_index>& argument = found->second.argument;
    const std::string takes =
        argument ? "one " + found->second.argumentName + " argument" : std::string("no argument");
    const std::string brought =
        param.has_value() ? "one " + typeName(param.type()) + " argument" : std::string("none");
    return std::string(name) + " takes " + takes + ", the call has " + brought;
}

std::string UIHandlerTable::typeName(const std::type_info& type) {
    // The library's own spelling of a string is long and says nothing more.
    if (type == typeid(std::string)) {
        return "std::string";
    }
    int status = 0;
    // Returns a malloc'd buffer that the caller must free, so the text is copied into name first.
    // On failure the raw type name is used, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}
