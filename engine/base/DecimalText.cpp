#include "engine/base/DecimalText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine {

namespace {

/// The significant digits of a finite, non-zero magnitude and the power of ten of the first.
struct Digits {
    std::string digits;
    int exponent = 0;
};

/// The fewest significant digits that read back as `value` (through `readBack`, which
/// parses as the value's own type): printf writes the correctly rounded digits of the exact
/// binary value for each count, and the first count that round-trips is the shortest.
template <class Number>
Digits shortestDigits(Number value, Number (*readBack)(const char*)) {
    char text[64];
    const int mostDigits = std::numeric_limits<Number>::max_digits10;
    for (int count = 1;; ++count) {
        std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
        if (count == mostDigits || readBack(text) == value) {
            break;
        }
    }
    Digits out;
    const char* exponentMark = std::strchr(text, 'e');
    for (const char* at = text; at != exponentMark; ++at) {
        if (*at != '.') {
            out.digits += *at;
        }
    }
    out.exponent = std::atoi(exponentMark + 1);
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
    return out;
}

/// `magnitude` in plain notation with the digits of `number`. A whole number longer than its
/// significant digits is written with its exact digits: every text of that length reads back
/// the same, and the exact one is the closest.
std::string plainNotation(const Digits& number, double magnitude) {
    const int digitCount = static_cast<int>(number.digits.size());
    if (number.exponent < 0) {
        return "0." + std::string(static_cast<size_t>(-number.exponent - 1), '0') + number.digits;
    }
    if (number.exponent + 1 > digitCount) {
        char text[320];
        std::snprintf(text, sizeof text, "%.0f", magnitude);
        return text;
    }
    if (number.exponent + 1 == digitCount) {
        return number.digits;
    }
    return number.digits.substr(0, static_cast<size_t>(number.exponent + 1)) + "." +
           number.digits.substr(static_cast<size_t>(number.exponent + 1));
}

std::string scientificNotation(const Digits& number) {
    std::string text = number.digits.substr(0, 1);
    if (number.digits.size() > 1) {
        text += "." + number.digits.substr(1);
    }
    const int magnitude = std::abs(number.exponent);
    text += number.exponent < 0 ? "e-" : "e+";
    text += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    return text;
}

/// The texts that need no digits: zero, infinities and NaN; empty for any other value.
std::string specialText(double value) {
    if (std::isnan(value)) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    if (std::isinf(value)) {
        return std::signbit(value) ? "-inf" : "inf";
    }
    if (value == 0) {
        return std::signbit(value) ? "-0" : "0";
    }
    return {};
}

template <class Number>
std::string shortestText(Number value, Number (*readBack)(const char*)) {
    if (std::string special = specialText(value); !special.empty()) {
        return special;
    }
    const Digits number = shortestDigits(std::fabs(value), readBack);
    std::string plain = plainNotation(number, std::fabs(static_cast<double>(value)));
    std::string scientific = scientificNotation(number);
    return (std::signbit(value) ? "-" : "") +
           (plain.size() <= scientific.size() ? plain : scientific);
}

double readDouble(const char* text) {
    return std::strtod(text, nullptr);
}

float readFloat(const char* text) {
    return std::strtof(text, nullptr);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool equalsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) {
            return false;
        }
    }
    return true;
}

/// Whether `text` (without its sign) is digits with at most one point and an exponent.
bool isDecimalNumber(std::string_view text) {
    size_t at = 0;
    size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (isDigit(text[at])) {
            ++digits;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        const size_t exponentStart = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        if (at == exponentStart) {
            return false;
        }
    }
    return at == text.size();
}

}  // namespace

std::string DecimalText::shortest(double value) {
    return shortestText(value, &readDouble);
}

std::string DecimalText::shortest(float value) {
    return shortestText(value, &readFloat);
}

std::string DecimalText::fixed(double value, int decimals) {
    if (std::string special = specialText(value); !special.empty() && value != 0) {
        return special;
    }
    // A double's plain notation is at most 309 digits before the point.
    std::string text(330 + static_cast<size_t>(decimals < 0 ? 0 : decimals), '\0');
    const int written =
        std::snprintf(text.data(), text.size(), "%.*f", decimals < 0 ? 0 : decimals, value);
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

std::optional<double> DecimalText::parse(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view magnitude = negative ? text.substr(1) : text;
    const double sign = negative ? -1.0 : 1.0;
    if (equalsIgnoringCase(magnitude, "inf") || equalsIgnoringCase(magnitude, "infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (equalsIgnoringCase(magnitude, "nan")) {
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    }
    if (!isDecimalNumber(magnitude)) {
        return std::nullopt;
    }
    // strtod reads the digits of the C notation, which the grammar above has checked; a
    // copy ends the text where the view ends.
    const std::string copy(text);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE) {
        return std::nullopt;
    }
    return value;
}

}  // namespace engine
