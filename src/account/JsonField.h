#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kova::sdk {

/// A text field of a record: no text (absent or JSON null) is distinct from the empty text.
using OptionalText = std::optional<std::string>;

/// The readings that the account records ask of a JSON node's members. A node that is an array
/// counts as an object without members; a node that is neither object nor array cannot be read
/// and raises RecordError.
class JsonField {
public:
    JsonField() = delete;

    /// Parses a whole reply text; malformed JSON raises RecordError.
    static nlohmann::json parse(std::string_view text);
    /// Parses a whole reply text that must hold an object or an array at the top.
    static nlohmann::json parseContainer(std::string_view text);

    /// Text: strings as they are, numbers in invariant form, booleans as "True"/"False",
    /// objects and arrays as the empty text, null or absent as no text.
    static OptionalText text(const nlohmann::json& node, const char* key);
    /// Boolean: JSON booleans, "true"/"false" in any case, otherwise whether the text reading
    /// is non-empty; null or absent is false.
    static bool boolean(const nlohmann::json& node, const char* key);
    /// Number: JSON numbers, strings holding a number in invariant form, otherwise 0.
    static double number(const nlohmann::json& node, const char* key);
    /// The number reading truncated toward zero and clamped into an unsigned 32-bit integer.
    static uint32_t unsignedNumber(const nlohmann::json& node, const char* key);
    /// The value under key for a nested record; absent gives an object without members.
    static const nlohmann::json& member(const nlohmann::json& node, const char* key);

    /// The text reading of a value itself.
    static OptionalText textOf(const nlohmann::json& value);
    /// The number reading of a value itself.
    static double numberOf(const nlohmann::json& value);
    /// Reads a number in invariant form from text (sign, decimal point, exponent, blanks around).
    static std::optional<double> parseNumber(std::string_view text);

    /// Raises RecordError unless the node is an object or an array.
    static void requireContainer(const nlohmann::json& node, const char* what);
};

}  // namespace kova::sdk
