/*
 * Copies a text through while swapping "jwt" values for an empty string, one token at a time.
 * JsonScan supplies the token and value ends, and namesJwt decides whether a string is the wanted
 * name. The overload with a known token runs this pass first and then erases what is left of that
 * token.
 */
#include "account/JwtBlanker.h"

#include "account/JsonScan.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

namespace {

/// Whether a quoted string token spells "jwt", escapes included ("j\u0077t").
bool namesJwt(std::string_view token) {
    if (token == "\"jwt\"") {
        return true;
    }
    if (token.size() > 64 || token.find('\\') == std::string_view::npos || token.size() < 2 ||
        token.back() != '"') {
        return false;
    }
    // With exceptions off, a bad escape gives a discarded value, which is not a string and so does
    // not match.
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
        const size_t end = JsonScan::stringEnd(text, at);
        const std::string_view token = text.substr(at, end - at);
        out += token;
        at = end;
        if (!namesJwt(token)) {
            continue;
        }
        const size_t colon = JsonScan::skipBlanks(text, at);
        // Without a colon the string is itself a value, as in {"type":"jwt"}, and copying goes on
        // after it.
        if (colon >= text.size() || text[colon] != ':') {
            continue;
        }
        const size_t value = JsonScan::skipBlanks(text, colon + 1);
        out += text.substr(at, value - at);
        out += "\"\"";
        at = JsonScan::valueEnd(text, value);
    }
    return out;
}

std::string JwtBlanker::blank(std::string_view text, std::string_view knownToken) {
    std::string out = blank(text);
    if (knownToken.empty()) {
        return out;
    }
    // For the token "abc", "xababcc" loses the match at 3 and becomes "xabc"; the search resumes
    // at 3 - 3 + 1 = 1 and finds the joined one.
    for (size_t found = out.find(knownToken); found != std::string::npos;
         found = out.find(knownToken, found)) {
        out.erase(found, knownToken.size());
        // The join of the two sides may spell the token again.
        found = found >= knownToken.size() ? found - knownToken.size() + 1 : 0;
    }
    return out;
}

}  // namespace kova::sdk
