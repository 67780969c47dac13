#pragma once

#include <string>
#include <string_view>

namespace kova::sdk {

/// Keeps the service's tokens out of logs and failure texts.
class JwtBlanker {
public:
    JwtBlanker() = delete;

    /// The text with the value of every "jwt" member replaced by the empty string "", at any
    /// depth, whatever the value's kind; the rest of the text stays as it was. Works on any
    /// text: broken JSON is blanked as far as it goes, and a value cut off by the end of the
    /// text is blanked to the end.
    static std::string blank(std::string_view text);

    /// blank(text), then every occurrence of a known token removed as well.
    static std::string blank(std::string_view text, std::string_view knownToken);
};

}  // namespace kova::sdk
