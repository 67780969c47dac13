#pragma once

#include <string>
#include <string_view>

namespace kova::sdk {

/// What of a text from outside (a reply, a failure description) may be written to a log or
/// shown: no token, no whole phone number, one printable line.
class LoggedText {
public:
    LoggedText() = delete;

    /// The digits a phone number keeps in a log: its last four.
    static constexpr size_t kKeptDigits = 4;

    /// `text` with its tokens blanked (JwtBlanker, with every token in KnownTokens and
    /// `knownToken` too when given), its phone
    /// numbers masked (maskPhoneNumbers) and its line breaks, control bytes and invalid UTF-8
    /// made printable (engine::PrintableText::oneLine).
    static std::string of(std::string_view text, std::string_view knownToken = {});

    /// Every digit but the last four replaced by "*" in the values of the members that hold a
    /// phone number ("providerId", "phone", "number" ...), and in every number of 11 or more
    /// digits elsewhere (a phone number with its country code in any text), its digits
    /// written together or in groups apart by blanks or dashes ("138 0013 8000").
    static std::string maskPhoneNumbers(std::string_view text);

    /// A phone number as a log may show it: "*******8000".
    static std::string maskedNumber(std::string_view number);
};

}  // namespace kova::sdk
