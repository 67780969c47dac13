#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

/// Whether a byte continues a character rather than starting one.
inline bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// The code points of a UTF-8 text; a broken sequence gives U+FFFD for its first byte.
inline std::u32string decode(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && isContinuation(next);
            point = (point << 6) | (next & 0x3F);
        }
        out.push_back(valid ? point : U'\uFFFD');
        i += valid ? length : 1;
    }
    return out;
}

/// How many characters (code points) a UTF-8 text holds.
inline size_t length(std::string_view text) {
    size_t count = 0;
    for (char c : text) {
        count += isContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return count;
}

/// The byte offset of the character before `offset` (0 at the start).
inline size_t previous(std::string_view text, size_t offset) {
    if (offset == 0) {
        return 0;
    }
    --offset;
    while (offset > 0 && isContinuation(static_cast<unsigned char>(text[offset]))) {
        --offset;
    }
    return offset;
}

/// The byte offset of the character after `offset` (the size at the end).
inline size_t next(std::string_view text, size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    ++offset;
    while (offset < text.size() && isContinuation(static_cast<unsigned char>(text[offset]))) {
        ++offset;
    }
    return offset;
}

/// The first `count` characters of a text.
inline std::string_view prefix(std::string_view text, size_t count) {
    size_t offset = 0;
    for (size_t i = 0; i < count && offset < text.size(); ++i) {
        offset = next(text, offset);
    }
    return text.substr(0, offset);
}

}  // namespace engine::utf8
