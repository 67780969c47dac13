#pragma once

#include <any>
#include <string>

/// A call waiting to be delivered to a page by method name, with its optional argument.
class FuncInfo {
public:
    FuncInfo(std::string _name, std::any _param)
        : name(std::move(_name)), param(std::move(_param)) {}

    /// The method to invoke.
    std::string name;
    /// Its single argument, or empty.
    std::any param;
};
