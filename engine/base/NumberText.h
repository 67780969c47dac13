#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

/// The one way numbers are read from the command line and from scripts, so that every field
/// accepts the same texts: decimal digits, for a decimal number with an optional fraction
/// ("12", "0.25"). No sign, exponent, hexadecimal, "inf" or "nan", and no blank before or
/// after: what a person types as a count or a number of seconds, and nothing a parser
/// happens to read besides.
class NumberText {
public:
    NumberText() = delete;

    /// A whole number written as decimal digits ("0", "42", "007"); nothing when the text is
    /// anything else or the number does not fit in 64 bits.
    static std::optional<uint64_t> whole(std::string_view text);

    /// Decimal digits with an optional "." and more digits ("2", "0.5"); nothing when the text
    /// is anything else, or its value is too large for a double or too small to be held
    /// exactly enough (a subnormal: only zero itself may be that small).
    static std::optional<double> decimal(std::string_view text);
};

}  // namespace engine
