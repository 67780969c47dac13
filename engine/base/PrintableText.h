#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Makes outside text safe to show on one line of a terminal or a log.
class PrintableText {
public:
    /// `text` with line breaks and tabs turned into single spaces, other control bytes and
    /// bytes that are not valid UTF-8 written as \xNN, and a backslash as \\; valid UTF-8
    /// (Chinese included) stays as it is.
    static std::string oneLine(std::string_view text);
    /// Whether `text` shows as one line as it is: no line break, tab or other control byte,
    /// and valid UTF-8 throughout (backslashes are allowed).
    static bool isPrintable(std::string_view text);
};

}  // namespace engine
