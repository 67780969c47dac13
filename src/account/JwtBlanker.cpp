#include "account/JwtBlanker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "account/JsonScan.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

namespace {

/// Words that make a key name a credential, in lower case: "jwt", "accessToken",
/// "refresh_token", "Authorization".
constexpr std::array<std::string_view, 3> kTokenWords = {"jwt", "token", "authorization"};
/// A longer key is not decoded: no key that names a token is anywhere near it.
constexpr size_t kLongestEscapedKey = 256;

/// The text of a quoted string token, its escapes ("\u0074oken") decoded where it has any.
std::string keyText(std::string_view token) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') {
        return {};
    }
    if (token.find('\\') == std::string_view::npos) {
        return std::string(token.substr(1, token.size() - 2));
    }
    if (token.size() > kLongestEscapedKey) {
        return {};
    }
    const nlohmann::json decoded = nlohmann::json::parse(token, nullptr, false);
    return decoded.is_string() ? decoded.get<std::string>() : std::string();
}

/// Whether a quoted string token, used as a key, names a token in any letter case.
bool namesToken(std::string_view token) {
    std::string key = keyText(token);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(kTokenWords.begin(), kTokenWords.end(),
                       [&](std::string_view word) { return key.find(word) != std::string::npos; });
}

/// Every occurrence of `token` removed from `text`.
void removeAll(std::string& text, std::string_view token) {
    if (token.empty()) {
        return;
    }
    for (size_t found = text.find(token); found != std::string::npos;
         found = text.find(token, found)) {
        text.erase(found, token.size());
        // The join of the two sides may spell the token again.
        found = found >= token.size() ? found - token.size() + 1 : 0;
    }
}

}  // namespace

std::string JwtBlanker::blank(std::string_view text) {
    // A removed copy may join its two sides into a new key that names a token, so the text is
    // blanked again until nothing is left to blank (a crafted text could go on for long).
    std::string out = blankOnce(text);
    for (int pass = 1; pass < kMostPasses; ++pass) {
        std::string again = blankOnce(out);
        if (again == out) {
            break;
        }
        out = std::move(again);
    }
    return out;
}

std::string JwtBlanker::blankOnce(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The string values blanked under such keys, as written: a reply that repeats its token
    // elsewhere must not keep those copies.
    std::vector<std::string_view> found;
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
        const size_t colon = JsonScan::skipBlanks(text, at);
        if (colon >= text.size() || text[colon] != ':' || !namesToken(token)) {
            continue;
        }
        const size_t value = JsonScan::skipBlanks(text, colon + 1);
        const size_t valueEnd = JsonScan::valueEnd(text, value);
        if (value < text.size() && text[value] == '"' && valueEnd - value >= 2 + kShortestRepeat &&
            text[valueEnd - 1] == '"') {
            found.push_back(text.substr(value + 1, valueEnd - value - 2));
        }
        out += text.substr(at, value - at);
        out += "\"\"";
        at = valueEnd;
    }
    for (const std::string_view repeated : found) {
        removeAll(out, repeated);
    }
    return out;
}

std::string JwtBlanker::blank(std::string_view text, std::string_view knownToken) {
    std::string out = blank(text);
    removeAll(out, knownToken);
    return out;
}

std::string JwtBlanker::blank(std::string_view text, std::span<const std::string> knownTokens) {
    std::string out = blank(text);
    for (const std::string& token : knownTokens) {
        removeAll(out, token);
    }
    return out;
}

}  // namespace kova::sdk
