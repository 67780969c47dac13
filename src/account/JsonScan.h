#pragma once

#include <cstddef>
#include <string_view>

namespace kova::sdk {

/// Steps over JSON text without parsing it, for the filters that clean texts before they are
/// logged: they must work on any text, broken or cut-off JSON included.
class JsonScan {
public:
    JsonScan() = delete;

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    /// The first position from `at` that holds no blank, or the text's end.
    static size_t skipBlanks(std::string_view text, size_t at);
    /// The position after the string that opens at `at` (a quotation mark), or the text's end.
    static size_t stringEnd(std::string_view text, size_t at);
    /// The position after the value that starts at `at` (a string, an object or array with
    /// everything in it, or a bare word up to the next delimiter), or the text's end.
    static size_t valueEnd(std::string_view text, size_t at);
};

}  // namespace kova::sdk
