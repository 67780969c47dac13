/*
 * Reads typed values out of a JSON object by key and hands each to a setter callback. Every typed
 * reader looks its key up through find(), checks the type and then either calls the setter or
 * records an error. A missing key is no error: the setter is not called and the target keeps its
 * value. After the first error find() returns nothing, so later reads have no effect, while fields
 * already set stay set.
 */
#include "engine/ui/FieldReader.h"

#include <cctype>

namespace engine {

const nlohmann::json* FieldReader::find(std::string_view key) const {
    // A null result covers three cases alike: an earlier error, a source that is no object, and an
    // absent key.
    if (!ok() || !m_fields.is_object()) {
        return nullptr;
    }
    auto found = m_fields.find(key);
    return found == m_fields.end() ? nullptr : &*found;
}

bool FieldReader::sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters: std::tolower is undefined for negative values, which a plain char can
        // hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

void FieldReader::fail(std::string_view key, std::string_view problem) {
    // The first problem is kept; later ones do not overwrite it.
    if (ok()) {
        m_error = std::string(key) + ": " + std::string(problem);
    }
}

void FieldReader::number(std::string_view key, const std::function<void(float)>& set) {
    if (const nlohmann::json* value = find(key)) {
        // Whole numbers pass too: 3 arrives as 3.0f.
        if (!value->is_number()) {
            fail(key, "a number is required");
            return;
        }
        set(value->get<float>());
    }
}

void FieldReader::integer(std::string_view key, const std::function<void(int)>& set) {
    if (const nlohmann::json* value = find(key)) {
        // The type counts, not the value: 3 is accepted, 3.0 is refused.
        if (!value->is_number_integer()) {
            fail(key, "a whole number is required");
            return;
        }
        set(value->get<int>());
    }
}

void FieldReader::boolean(std::string_view key, const std::function<void(bool)>& set) {
    if (const nlohmann::json* value = find(key)) {
        if (!value->is_boolean()) {
            fail(key, "true or false is required");
            return;
        }
        set(value->get<bool>());
    }
}

void FieldReader::text(std::string_view key, const std::function<void(const std::string&)>& set) {
    if (const nlohmann::json* value = find(key)) {
        if (!value->is_string()) {
            fail(key, "a text is required");
            return;
        }
        set(value->get<std::string>());
    }
}

void FieldReader::vec2(std::string_view key, const std::function<void(Vec2)>& set) {
    if (const nlohmann::json* value = find(key)) {
        // The size is tested before the elements are, so neither index can run past the end.
        if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() ||
            !(*value)[1].is_number()) {
            fail(key, "two numbers [x, y] are required");
            return;
        }
        set({(*value)[0].get<float>(), (*value)[1].get<float>()});
    }
}

bool FieldReader::parseColor(const nlohmann::json& value, Color& out) {
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // Alpha starts at 1, so an array of three gives an opaque colour. The result is written
        // only after each channel has passed.
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) {
                return false;
            }
            channels[i] = value[i].get<float>();
            if (channels[i] < 0 || channels[i] > 1) {
                return false;
            }
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Seven characters are '#' and three pairs, nine are '#' and four.
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
            return false;
        }
        unsigned bytes[4] = {0, 0, 0, 255};
        // For seven characters the loop stops after i = 2 and leaves alpha at 255.
        for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            const std::string pair = text.substr(1 + i * 2, 2);
            // Both digits are checked first because std::stoul would accept a sign or a leading
            // space, and throws on text it cannot read.
            if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
                !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
                return false;
            }
            bytes[i] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
        }
        // "#FF8000" gives 1, about 0.502, 0 and an alpha of 1.
        out = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
        return true;
    }
    return false;
}

void FieldReader::color(std::string_view key, const std::function<void(Color)>& set) {
    if (const nlohmann::json* value = find(key)) {
        Color parsed;
        if (!parseColor(*value, parsed)) {
            fail(key,
                 "[r, g, b] or [r, g, b, a] from 0 to 1, or \"#RRGGBB\" or \"#RRGGBBAA\", is "
                 "required");
            return;
        }
        set(parsed);
    }
}

}  // namespace engine
