/*
 * Turns reply text into a JSON tree and reads single members out of it, converting the value found
 * into the kind asked for. Keyed readings share one lookup, which raises RecordError on a node
 * that is neither object nor array; a missing member or an unsuitable value yields a default
 * instead. Text and number conversions also work on a bare value, without a key. Only an empty
 * object and a C locale outlive a call, each created on first use.
 */
#include "account/JsonField.h"

#include <stdlib.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <limits>

#include "account/RecordError.h"
#include "engine/base/DecimalText.h"

namespace kova::sdk {

namespace {

using nlohmann::json;

// Static, so that the reference handed out for an absent member stays valid after the call; all
// such lookups share this one object.
const json& emptyObject() {
    static const json empty = json::object();
    return empty;
}

/// The member under key, or nullptr when the node has none (arrays have no members).
const json* find(const json& node, const char* key) {
    JsonField::requireContainer(node, "a record");
    if (!node.is_object()) {
        return nullptr;
    }
    const auto found = node.find(key);
    // The pointer aims into node, so it is usable only while node lives unchanged. A member
    // holding JSON null is found, not reported as absent.
    return found == node.end() ? nullptr : &*found;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whether text is [+-]digits[.digits][e[+-]digits] with at least one mantissa digit.
bool isInvariantNumber(std::string_view text) {
    // One cursor runs through the grammar. Digits on either side of the point count together, so
    // "5." and ".5" pass while "." fails.
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++digits;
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
        size_t exponentDigits = 0;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    // Leftover characters refuse the text: "12abc" stops at position 2 of 5.
    return at == text.size();
}

/// Shortest round-trip text; whole numbers below 1e15 in plain digits ("1000000000000").
std::string invariantText(double value) {
    // Infinity fails the size test and NaN the equality, so both go to the shortest form, as 2.5
    // does.
    const bool whole = std::trunc(value) == value && std::fabs(value) < 1e15;
    return whole ? engine::DecimalText::fixed(value, 0) : engine::DecimalText::shortest(value);
}

// Only text is lowered, so word must be given in lower case.
bool equalsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

json JsonField::parse(std::string_view text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& error) {
        // The parser's own message quotes the text around the error, which may be a token.
        throw RecordError("the reply is not readable JSON (error at byte " +
                          std::to_string(error.byte) + ")");
    } catch (const json::exception&) {
        throw RecordError("the reply is not readable JSON (a number is out of range)");
    }
}

// A bare scalar such as 42 is valid JSON and passes parse(), but is refused here.
json JsonField::parseContainer(std::string_view text) {
    json root = parse(text);
    requireContainer(root, "the reply");
    return root;
}

void JsonField::requireContainer(const json& node, const char* what) {
    if (!node.is_object() && !node.is_array()) {
        throw RecordError(std::string(what) + " is not a JSON object but " + node.type_name());
    }
}

// Signed and unsigned integers are written from their own 64-bit types, since a detour through
// double would round values beyond 2^53.
OptionalText JsonField::textOf(const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            return value.get<std::string>();
        case json::value_t::boolean:
            return std::string(value.get<bool>() ? "True" : "False");
        case json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        case json::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case json::value_t::number_float:
            return invariantText(value.get<double>());
        case json::value_t::object:
        case json::value_t::array:
            return std::string();
        default:
            return std::nullopt;
    }
}

std::optional<double> JsonField::parseNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    // This check must precede strtod_l, which would also accept "0x10", "inf" or just the leading
    // part of "12abc".
    if (!isInvariantNumber(text)) {
        return std::nullopt;
    }
    // strtod in the C locale: the decimal point is always "." and overflow gives infinity.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // The view need not end in a NUL, which strtod_l relies on.
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

double JsonField::numberOf(const json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return parseNumber(value.get_ref<const std::string&>()).value_or(0.0);
    }
    return 0.0;
}

OptionalText JsonField::text(const json& node, const char* key) {
    const json* value = find(node, key);
    return value == nullptr ? std::nullopt : textOf(*value);
}

// Strings other than the two words, and numbers, count as true when their text is non-empty, so
// the number 0 ("0") reads as true; objects and arrays give empty text and read as false.
bool JsonField::boolean(const json& node, const char* key) {
    const json* value = find(node, key);
    if (value == nullptr || value->is_null()) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        if (equalsIgnoringCase(text, "true")) {
            return true;
        }
        if (equalsIgnoringCase(text, "false")) {
            return false;
        }
    }
    const OptionalText text = textOf(*value);
    return text.has_value() && !text->empty();
}

double JsonField::number(const json& node, const char* key) {
    const json* value = find(node, key);
    return value == nullptr ? 0.0 : numberOf(*value);
}

uint32_t JsonField::unsignedNumber(const json& node, const char* key) {
    const double value = number(node, key);
    constexpr double kLargest = std::numeric_limits<uint32_t>::max();
    // Written as a negation so that NaN, which fails every ordering comparison, also ends here
    // with the negatives.
    if (!(value > 0)) {
        return 0;
    }
    // Clamping comes before the cast, because converting an out-of-range double is undefined. The
    // string "1e999" reads as infinity and gives 4294967295; 3.9 passes through and gives 3.
    if (value >= kLargest) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(std::trunc(value));
}

// The result refers into node or to the shared empty object, so node must outlive it. A member
// that is JSON null comes back as null, and a keyed reading from that raises RecordError.
const json& JsonField::member(const json& node, const char* key) {
    const json* value = find(node, key);
    return value == nullptr ? emptyObject() : *value;
}

}  // namespace kova::sdk
