#include "engine/base/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/base/DecimalText.h"

namespace engine {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The length of the run of digits at the start of `text`.
size_t digitsAt(std::string_view text) {
    size_t count = 0;
    while (count < text.size() && isDigit(text[count])) {
        ++count;
    }
    return count;
}

/// Whether `text` is digits, optionally followed by "." and at least one more digit.
bool isPlainDecimal(std::string_view text) {
    const size_t whole = digitsAt(text);
    if (whole == 0) {
        return false;
    }
    if (whole == text.size()) {
        return true;
    }
    if (text[whole] != '.') {
        return false;
    }
    const std::string_view fraction = text.substr(whole + 1);
    return !fraction.empty() && digitsAt(fraction) == fraction.size();
}

}  // namespace

std::optional<uint64_t> NumberText::whole(std::string_view text) {
    if (text.empty() || digitsAt(text) != text.size()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> NumberText::decimal(std::string_view text) {
    if (!isPlainDecimal(text)) {
        return std::nullopt;
    }
    // DecimalText reads in the C notation whatever the program's locale says about the point,
    // and on every standard library the game is built with.
    const std::optional<double> read = DecimalText::parse(text);
    if (!read || !std::isfinite(*read)) {
        return std::nullopt;
    }
    const double value = *read;
    if (value != 0 && value < std::numeric_limits<double>::min()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace engine
