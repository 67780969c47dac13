#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kova::sdk {

/// Keeps the service's tokens out of logs and failure texts.
class JwtBlanker {
public:
    JwtBlanker() = delete;

    /// A value shorter than this, blanked under a key, is not looked for elsewhere in the text:
    /// no token is that short, and removing it everywhere would spoil the text.
    static constexpr size_t kShortestRepeat = 8;

    /// The text with the value of every member whose key names a token replaced by the empty
    /// string "": a key holding "jwt", "token" or "authorization" in any letter case ("JWT",
    /// "access_token", "refreshToken"), at any depth, whatever the value's kind; a string value
    /// so blanked is also removed wherever else the text repeats it. The rest of the text stays
    /// as it was. Works on any text: broken JSON is blanked as far as it goes, and a value cut
    /// off by the end of the text is blanked to the end.
    static std::string blank(std::string_view text);

    /// blank(text), then every occurrence of a known token removed as well.
    static std::string blank(std::string_view text, std::string_view knownToken);
    /// blank(text), then every occurrence of each of the known tokens removed as well.
    static std::string blank(std::string_view text, std::span<const std::string> knownTokens);

private:
    /// How often a text is blanked at most before it is taken as it is.
    static constexpr int kMostPasses = 16;

    /// One pass of blank(): the members blanked and the copies of their values removed.
    static std::string blankOnce(std::string_view text);
};

}  // namespace kova::sdk
