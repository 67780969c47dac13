#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/tile_renderer/Colour.h"
#include "tools/tile_renderer/SkinStyle.h"

namespace tile_renderer {

/// Whether a skin's tiles read well on a TV across a room: every number stands out from its
/// tile by a WCAG contrast ratio of at least 4.5:1 (7:1 in a high-contrast skin), and every
/// tile's colour is clearly apart from the tiles of the next smaller and larger value. The
/// tiles a page shows as a preview of the skin must also stand out from that page's colour.
class SkinCheck {
public:
    /// The ratio every skin's numbers must reach.
    static constexpr double kMinContrast = 4.5;
    /// The ratio a high-contrast skin's numbers must reach.
    static constexpr double kMinHighContrast = 7.0;
    /// The least CIELAB distance between the fills of neighbouring values.
    static constexpr double kMinNeighbourDistance = 10.0;

    /// The ratio a preview tile must reach against the colour it is shown on: WCAG 2.1's 3:1
    /// for graphical objects. A tile counts by its fill or, when it has a rim, by its rim.
    static constexpr double kMinPreviewContrast = 3.0;

    /// The ratio this skin's numbers must reach.
    static double requiredContrast(const SkinStyle& skin) {
        return skin.highContrast ? kMinHighContrast : kMinContrast;
    }

    /// One line per problem; empty when the skin passes.
    static std::vector<std::string> problems(const SkinStyle& skin) {
        std::vector<std::string> found;
        const double required = requiredContrast(skin);
        const TileStyle* previous = nullptr;
        int previousValue = 0;
        for (const auto& [value, style] : skin.tiles) {
            const double ratio = Colour::contrastRatio(style.text, style.fill);
            if (ratio < required) {
                found.push_back(describe(skin, value) + ": number " + style.text.hex() + " on " +
                                style.fill.hex() + " has contrast " +
                                format(std::floor(ratio * 100) / 100) + ":1, needs " +
                                format(required) + ":1");
            }
            if (previous != nullptr) {
                const double distance = Colour::perceivedDistance(previous->fill, style.fill);
                if (distance < kMinNeighbourDistance) {
                    found.push_back(describe(skin, value) + ": fill " + style.fill.hex() +
                                    " is too close to tile " + std::to_string(previousValue) +
                                    "'s " + previous->fill.hex() + " (distance " +
                                    format(distance) + ", needs " + format(kMinNeighbourDistance) +
                                    ")");
                }
            }
            previous = &style;
            previousValue = value;
        }
        return found;
    }

    /// One line per tile among `values` that does not stand out from `backdrop`; empty when
    /// every one does.
    static std::vector<std::string> previewProblems(const SkinStyle& skin, Colour backdrop,
                                                    const std::vector<int>& values) {
        std::vector<std::string> found;
        for (int value : values) {
            const auto style = skin.tiles.find(value);
            if (style == skin.tiles.end()) {
                found.push_back(describe(skin, value) + ": no such tile to preview");
                continue;
            }
            const double ratio = previewContrast(skin, style->second, backdrop);
            if (ratio < kMinPreviewContrast) {
                found.push_back(describe(skin, value) + ": preview " + style->second.fill.hex() +
                                " on " + backdrop.hex() + " has contrast " +
                                format(std::floor(ratio * 100) / 100) + ":1, needs " +
                                format(kMinPreviewContrast) + ":1");
            }
        }
        return found;
    }

private:
    /// How well a tile's outline reads on `backdrop`: its fill's contrast, or its rim's where
    /// that is higher.
    static double previewContrast(const SkinStyle& skin, const TileStyle& style, Colour backdrop) {
        const double fill = Colour::contrastRatio(style.fill, backdrop);
        if (skin.borderWidth <= 0 || !style.border) {
            return fill;
        }
        const double rim = Colour::contrastRatio(*style.border, backdrop);
        return rim > fill ? rim : fill;
    }

    static std::string describe(const SkinStyle& skin, int value) {
        return "skin " + skin.name + ": tile " + std::to_string(value);
    }
    static std::string format(double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", number);
        return text;
    }
};

}  // namespace tile_renderer
