#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tile_renderer {

/// An opaque 8-bit sRGB colour, with the measures used to judge how well two colours read
/// against each other.
struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    friend bool operator==(Colour, Colour) = default;

    /// Reads "#rrggbb" (either case); anything else is not a colour.
    static std::optional<Colour> parse(std::string_view text) {
        if (text.size() != 7 || text[0] != '#') {
            return std::nullopt;
        }
        uint8_t channels[3] = {};
        for (int i = 0; i < 3; ++i) {
            const int high = hexDigit(text[1 + 2 * i]);
            const int low = hexDigit(text[2 + 2 * i]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            channels[i] = static_cast<uint8_t>(high * 16 + low);
        }
        return Colour{channels[0], channels[1], channels[2]};
    }

    /// "#rrggbb", for messages.
    std::string hex() const {
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
        return text;
    }

    /// WCAG 2.1 relative luminance, 0 (black) to 1 (white).
    double relativeLuminance() const {
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    }

    /// WCAG 2.1 contrast ratio of two colours, 1 (same) to 21 (black on white); symmetric.
    static double contrastRatio(Colour a, Colour b) {
        const double la = a.relativeLuminance();
        const double lb = b.relativeLuminance();
        const double lighter = la > lb ? la : lb;
        const double darker = la > lb ? lb : la;
        return (lighter + 0.05) / (darker + 0.05);
    }

    /// How different two colours look: the CIE76 distance in CIELAB (D65). About 2 is the
    /// smallest difference people notice side by side; tiles want far more than that.
    static double perceivedDistance(Colour a, Colour b) {
        const Lab la = a.lab();
        const Lab lb = b.lab();
        return std::sqrt((la.l - lb.l) * (la.l - lb.l) + (la.a - lb.a) * (la.a - lb.a) +
                         (la.b - lb.b) * (la.b - lb.b));
    }

private:
    struct Lab {
        double l, a, b;
    };

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    /// sRGB channel to linear light. WCAG 2.1 writes the threshold as 0.03928 (sRGB itself
    /// says 0.04045); no 8-bit value lies between the two, so either gives the same ratios.
    static double linear(uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }

    Lab lab() const {
        const double lr = linear(r), lg = linear(g), lb = linear(b);
        const double x = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / 0.95047;
        const double y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
        const double z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / 1.08883;
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
        return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
    }
};

}  // namespace tile_renderer
