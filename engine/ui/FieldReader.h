#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/Result.h"
#include "engine/base/Vectors.h"

namespace engine {

/// Reads the optional fields of a component's template JSON. Each call hands a present,
/// well-formed field to its setter; the first malformed one is kept as the error
/// ("fillAmount: a number is required") and later calls do nothing.
class FieldReader {
public:
    explicit FieldReader(const nlohmann::json& fields) : m_fields(fields) {}

    /// A number.
    void number(std::string_view key, const std::function<void(float)>& set);
    /// A whole number.
    void integer(std::string_view key, const std::function<void(int)>& set);
    /// true or false.
    void boolean(std::string_view key, const std::function<void(bool)>& set);
    /// A text.
    void text(std::string_view key, const std::function<void(const std::string&)>& set);
    /// [x, y]
    void vec2(std::string_view key, const std::function<void(Vec2)>& set);
    /// [r, g, b] or [r, g, b, a] from 0 to 1, or "#RRGGBB" or "#RRGGBBAA".
    void color(std::string_view key, const std::function<void(Color)>& set);
    /// One of the names in `choices` (letter case ignored).
    template <class E>
    void choice(std::string_view key, std::initializer_list<std::pair<const char*, E>> choices,
                const std::function<void(E)>& set);

    /// Whether every field read so far was well formed.
    bool ok() const { return m_error.empty(); }
    /// The first problem, "field: what is wrong".
    const std::string& error() const { return m_error; }
    /// Records a problem found by the caller, unless one is known already.
    void fail(std::string_view key, std::string_view problem);
    /// The error as a result for a factory.
    Error asError() const { return Error{m_error}; }

    /// Parses a colour value as color() does.
    static bool parseColor(const nlohmann::json& value, Color& out);

private:
    const nlohmann::json* find(std::string_view key) const;
    static bool sameName(std::string_view a, std::string_view b);

    const nlohmann::json& m_fields;
    std::string m_error;
};

template <class E>
void FieldReader::choice(std::string_view key,
                         std::initializer_list<std::pair<const char*, E>> choices,
                         const std::function<void(E)>& set) {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return;
    }
    std::string names;
    if (value->is_string()) {
        const std::string given = value->get<std::string>();
        for (const auto& [name, item] : choices) {
            if (sameName(given, name)) {
                set(item);
                return;
            }
        }
    }
    for (const auto& [name, item] : choices) {
        names +=
            names.empty() ? std::string("\"") + name + "\"" : std::string(", \"") + name + "\"";
    }
    fail(key, "one of " + names + " is required");
}

}  // namespace engine
