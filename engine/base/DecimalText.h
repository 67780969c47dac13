#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Numbers as decimal text and back, in the "C" notation whatever the locale: the shortest
/// text that reads back as the same number, a fixed count of decimals, and the reading of
/// such a text. Written here rather than taken from <charconv>, whose floating-point
/// conversions not every standard library this game is built with has; the texts are those
/// std::to_chars writes, so nothing stored or shown depends on which library built the game.
class DecimalText {
public:
    /// The fewest characters that read back as `value`, in plain or scientific notation,
    /// whichever is shorter (plain on a tie): 0.5, 1, 1e+20, 1.5e-07, -0, inf, nan.
    static std::string shortest(double value);
    /// As above for a float: the digits a float needs, not those of the double it widens to.
    static std::string shortest(float value);
    /// Plain notation with `decimals` digits after the point, rounded to nearest (halves to
    /// even on the exact binary value); whole numbers with no point when `decimals` is 0.
    static std::string fixed(double value, int decimals);
    /// The number the whole of `text` writes: an optional '-', digits with at most one '.'
    /// among them (at least one digit), and an optional exponent "e" or "E" with an optional
    /// sign and digits; or "inf", "infinity" and "nan" in any case. Nothing else (no '+'
    /// first, no spaces, no hexadecimal). Nothing either when the number is beyond a double's
    /// range, too large or too small to be anything but infinity or zero.
    static std::optional<double> parse(std::string_view text);
};

}  // namespace engine
