/*
 * Turns the JSON text of a skin into a SkinStyle, or into one error message. The static parse
 * starts from a struct holding the defaults and lets readSettings and then readTiles overwrite its
 * members. The helpers return an empty optional for success and a finished message for failure,
 * and the first failure ends the parse, so a caller gets no half-read skin. A skin that parse
 * returns has an entry in tiles for every value of kTileValues.
 */
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/base/Result.h"
#include "tools/tile_renderer/Colour.h"

namespace tile_renderer {

/// The tile values a skin draws, smallest first.
inline constexpr std::array<int, 12> kTileValues = {2,   4,   8,   16,   32,   64,
                                                    128, 256, 512, 1024, 2048, 4096};

/// How one tile value looks.
struct TileStyle {
    Colour fill;
    Colour text;
    /// The rim drawn inside the tile's edge; none when the skin has no rims.
    std::optional<Colour> border;
};

/// A tile skin as described in its JSON file:
/// {"font": fontconfig pattern, "highContrast": bool, "cornerRadius": px, "borderWidth": px,
///  "lip": px, "tiles": {"2": {"fill": "#rrggbb", "text": "#rrggbb", "border": "#rrggbb"}, ...}}.
struct SkinStyle {
    std::string name;
    // Stays in force when the JSON has no "font" key, as do the other defaults here for their
    // keys.
    std::string font = "DejaVu Sans:style=Bold";
    bool highContrast = false;
    int cornerRadius = 20;
    // Takes effect only on tiles that also have a border colour; the renderer draws no rim on the
    // others.
    int borderWidth = 0;
    /// Height of the darker band along the tile's bottom edge that makes it look raised.
    int lip = 0;
    /// One style per value of kTileValues.
    std::map<int, TileStyle> tiles;

    /// Reads a skin; every error names the skin and the place in the JSON.
    static engine::Result<SkinStyle> parse(std::string name, std::string_view jsonText) {
        // With exceptions turned off, malformed text comes back as a discarded value, which the
        // next check reports together with arrays, numbers and other non-objects.
        nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
        if (root.is_discarded() || !root.is_object()) {
            return engine::Error{"skin " + name + ": not a JSON object"};
        }
        SkinStyle skin;
        // Set before anything is read, because fail puts the member name in front of each message.
        // The parameter is moved from here and must not be used afterwards.
        skin.name = std::move(name);
        if (auto error = skin.readSettings(root)) {
            return engine::Error{*error};
        }
        if (auto error = skin.readTiles(root)) {
            return engine::Error{*error};
        }
        return skin;
    }

private:
    // Builds messages such as "skin def: tiles/2/fill: expected a colour ...".
    std::optional<std::string> fail(const std::string& where, const std::string& what) const {
        return "skin " + name + ": " + where + ": " + what;
    }

    std::optional<std::string> readSettings(const nlohmann::json& root) {
        if (root.contains("font")) {
            if (!root["font"].is_string() || root["font"].get<std::string>().empty()) {
                return fail("font", "expected a fontconfig pattern");
            }
            font = root["font"].get<std::string>();
        }
        if (root.contains("highContrast")) {
            if (!root["highContrast"].is_boolean()) {
                return fail("highContrast", "expected true or false");
            }
            highContrast = root["highContrast"].get<bool>();
        }
        // 64 is half of the 128 pixel design tile, so the largest radius turns the tile into a
        // circle. The renderer's distance formula relies on the radius not exceeding half the
        // side.
        if (auto error = readPixels(root, "cornerRadius", 0, 64, cornerRadius)) {
            return error;
        }
        if (auto error = readPixels(root, "borderWidth", 0, 24, borderWidth)) {
            return error;
        }
        return readPixels(root, "lip", 0, 16, lip);
    }

    // Reads an optional whole number into `out`. A missing key counts as success and leaves `out`
    // at its default, while a key that is present must hold an integer from low to high, both
    // included: 20.0 or "20" is refused even where 20 is accepted.
    std::optional<std::string> readPixels(const nlohmann::json& root, const char* key, int low,
                                          int high, int& out) const {
        if (!root.contains(key)) {
            return std::nullopt;
        }
        const nlohmann::json& value = root[key];
        if (!value.is_number_integer() || value.get<int>() < low || value.get<int>() > high) {
            return fail(key, "expected a whole number of pixels from " + std::to_string(low) +
                                 " to " + std::to_string(high));
        }
        out = value.get<int>();
        return std::nullopt;
    }

    std::optional<std::string> readTiles(const nlohmann::json& root) {
        if (!root.contains("tiles") || !root["tiles"].is_object()) {
            return fail("tiles", "expected an object with one entry per tile value");
        }
        const nlohmann::json& entries = root["tiles"];
        // Driven by the known values rather than by the JSON's keys, so a missing tile is an error
        // and an entry for another number, such as "3", is ignored.
        for (int value : kTileValues) {
            const std::string key = std::to_string(value);
            const std::string where = "tiles/" + key;
            if (!entries.contains(key) || !entries[key].is_object()) {
                return fail(where, "missing");
            }
            TileStyle style;
            if (auto error = readColour(entries[key], where, "fill", style.fill)) {
                return error;
            }
            if (auto error = readColour(entries[key], where, "text", style.text)) {
                return error;
            }
            // Without the key the optional stays empty, which means no rim; a key with a bad
            // colour is still an error.
            if (entries[key].contains("border")) {
                Colour border;
                if (auto error = readColour(entries[key], where, "border", border)) {
                    return error;
                }
                style.border = border;
            }
            tiles[value] = style;
        }
        return std::nullopt;
    }

    // Writes `out` only on success. The contains test must come first, since indexing a const JSON
    // object with an absent key is undefined.
    std::optional<std::string> readColour(const nlohmann::json& tile, const std::string& where,
                                          const char* key, Colour& out) const {
        const std::string at = where + "/" + key;
        if (!tile.contains(key) || !tile[key].is_string()) {
            return fail(at, "expected a colour \"#rrggbb\"");
        }
        std::optional<Colour> colour = Colour::parse(tile[key].get<std::string>());
        if (!colour) {
            return fail(at, "\"" + tile[key].get<std::string>() + "\" is not \"#rrggbb\"");
        }
        out = *colour;
        return std::nullopt;
    }
};

}  // namespace tile_renderer
