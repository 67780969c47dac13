/*
 * Finds where a JSON token ends by position alone, which lets the log filters step over a value
 * without parsing it. valueEnd chooses its scan by the first character and uses stringEnd inside
 * containers, so a bracket within a string is not counted. A token that is cut off ends at the
 * text's end.
 */
#include "account/JsonScan.h"

namespace kova::sdk {

size_t JsonScan::skipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

size_t JsonScan::stringEnd(std::string_view text, size_t at) {
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // Jumps over the escaped character, so the inner mark of "a\"b" does not end the
            // string.
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

size_t JsonScan::valueEnd(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return at;
    }
    const char first = text[at];
    if (first == '"') {
        return stringEnd(text, at);
    }
    if (first == '{' || first == '[') {
        int depth = 0;
        for (size_t i = at; i < text.size();) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i);
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
            ++i;
        }
        return text.size();
    }
    size_t i = at;
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
           !isBlank(text[i])) {
        ++i;
    }
    return i;
}

}  // namespace kova::sdk
