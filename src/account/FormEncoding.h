#pragma once

#include <string>
#include <string_view>

namespace kova::sdk {

/// Percent-encoding of values for a query or a form body (application/x-www-form-urlencoded).
class FormEncoding {
public:
    FormEncoding() = delete;

    /// Letters, digits and "*-._" stay, a blank becomes "+", every other byte becomes %XX.
    static std::string encode(std::string_view value);
};

}  // namespace kova::sdk
