/*
 * Both public functions walk the text once from the front and classify each step by its lead byte.
 * They share utf8Length for bytes from 0x80 up, so what oneLine copies unescaped is what
 * isPrintable accepts. The output of oneLine therefore passes isPrintable, though a second pass
 * would double its backslashes again.
 */
#include "engine/base/PrintableText.h"

#include <cstdint>

namespace engine {

namespace {

/// The length of the valid UTF-8 sequence starting at `at`, or 0 when it is not one.
size_t utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = 0;
    uint32_t code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only code points past
    // U+10FFFF, so they return 0 like a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // Must precede the loop, which would otherwise read past the view when the text ends
    // mid-sequence.
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six low bits: E4 B8 AD gives 0x4, 0x138, then 0x4E2D.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not text.
    const uint32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    // C1 control characters would still move a terminal's cursor.
    if (code >= 0x80 && code <= 0x9F) {
        return 0;
    }
    return length;
}

void appendEscaped(std::string& out, uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
}

}  // namespace

std::string PrintableText::oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte == '\n' || byte == '\r' || byte == '\t') {
            // "a\r\n\tb" becomes "a b"; an ordinary space after a break is still copied.
            if (out.empty() || out.back() != ' ') {
                out.push_back(' ');
            }
            ++i;
        } else if (byte == '\\') {
            // Doubled so that a literal \x41 in the input cannot be mistaken for an escaped byte.
            out += "\\\\";
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            appendEscaped(out, byte);
            ++i;
        } else if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
        } else if (const size_t length = utf8Length(text, i); length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Skips one byte only, since the next may start a valid sequence.
            appendEscaped(out, byte);
            ++i;
        }
    }
    return out;
}

bool PrintableText::isPrintable(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const size_t length = utf8Length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace engine
