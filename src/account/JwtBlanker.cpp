#include "account/JwtBlanker.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

/// The position after the string that opens at `at` (a quotation mark), or the text's end.
size_t stringEnd(std::string_view text, size_t at) {
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

/// The position after the JSON value that starts at `at`, or the text's end.
size_t valueEnd(std::string_view text, size_t at) {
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

/// Whether a quoted string token spells "jwt", escapes included ("j\u0077t").
bool namesJwt(std::string_view token) {
    if (token == "\"jwt\"") {
        return true;
    }
    if (token.size() > 64 || token.find('\\') == std::string_view::npos || token.size() < 2 ||
        token.back() != '"') {
        return false;
    }
    const nlohmann::json decoded = nlohmann::json::parse(token, nullptr, false);
    return decoded.is_string() && decoded.get_ref<const std::string&>() == "jwt";
}

}  // namespace

std::string JwtBlanker::blank(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '"') {
            out += text[at++];
            continue;
        }
        const size_t end = stringEnd(text, at);
        const std::string_view token = text.substr(at, end - at);
        out += token;
        at = end;
        if (!namesJwt(token)) {
            continue;
        }
        const size_t colon = skipBlanks(text, at);
        if (colon >= text.size() || text[colon] != ':') {
            continue;
        }
        const size_t value = skipBlanks(text, colon + 1);
        out += text.substr(at, value - at);
        out += "\"\"";
        at = valueEnd(text, value);
    }
    return out;
}

std::string JwtBlanker::blank(std::string_view text, std::string_view knownToken) {
    std::string out = blank(text);
    if (knownToken.empty()) {
        return out;
    }
    for (size_t found = out.find(knownToken); found != std::string::npos;
         found = out.find(knownToken, found)) {
        out.erase(found, knownToken.size());
        // The join of the two sides may spell the token again.
        found = found >= knownToken.size() ? found - knownToken.size() + 1 : 0;
    }
    return out;
}

}  // namespace kova::sdk
