#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Table files written byte by byte, so that the tests pin the file format itself rather than
// whatever the encoder of the day produces.
namespace wire {

using Bytes = std::vector<uint8_t>;

inline void appendVarint(Bytes& out, uint64_t value) {
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        out.push_back(value != 0 ? (byte | 0x80) : byte);
    } while (value != 0);
}

/// A varint field; int32 values are sign-extended to 64 bits, as the format says.
inline Bytes varint(uint32_t field, int64_t value) {
    Bytes out;
    appendVarint(out, (uint64_t{field} << 3) | 0);
    appendVarint(out, static_cast<uint64_t>(value));
    return out;
}

/// A length-delimited field (a string or an embedded message).
inline Bytes delimited(uint32_t field, const Bytes& payload) {
    Bytes out;
    appendVarint(out, (uint64_t{field} << 3) | 2);
    appendVarint(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline Bytes text(uint32_t field, std::string_view value) {
    return delimited(field, Bytes(value.begin(), value.end()));
}

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

/// A task record (fields 1 to 4) with optional extra bytes after it.
inline Bytes task(uint32_t id, int32_t targetLevel, int32_t number, int32_t score,
                  const Bytes& extra = {}) {
    return join(
        {varint(1, id), varint(2, targetLevel), varint(3, number), varint(4, score), extra});
}

inline Bytes talk(uint32_t id, std::string_view line) {
    return join({varint(1, id), text(2, line)});
}

/// A list message holding the given records as its items (field 1).
inline Bytes table(std::initializer_list<Bytes> records) {
    Bytes out;
    for (const Bytes& record : records) {
        const Bytes item = delimited(1, record);
        out.insert(out.end(), item.begin(), item.end());
    }
    return out;
}

}  // namespace wire
