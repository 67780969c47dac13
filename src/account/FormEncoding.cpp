/*
 * Encodes byte by byte, so a multi-byte UTF-8 character becomes several %XX groups.
 */
#include "account/FormEncoding.h"

namespace kova::sdk {

std::string FormEncoding::encode(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The worst case is three characters for each byte.
    encoded.reserve(value.size() * 3);
    for (const char c : value) {
        // A signed char above 0x7F would be negative and index outside kHex below.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' ||
                           byte == '.' || byte == '_';
        if (plain) {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            // Byte 0xE9 gives kHex[14] and kHex[9], so "%E9".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace kova::sdk
