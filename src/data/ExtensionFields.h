#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DataCfg {

/// The fields of a record whose numbers the schema does not know, read from the bytes the
/// protobuf runtime keeps for them, so that a newer table file loses nothing when read by this
/// build. The accessors follow protobuf's names for the same set.
class ExtensionFields {
public:
    /// One field as it was on the wire.
    class Field {
    public:
        enum class Kind { Varint, Fixed64, LengthDelimited, Group, Fixed32 };

        int number() const { return m_number; }
        Kind kind() const { return m_kind; }
        /// The value of a varint, fixed64 or fixed32 field.
        uint64_t varint() const { return m_value; }
        uint64_t fixed64() const { return m_value; }
        uint32_t fixed32() const { return static_cast<uint32_t>(m_value); }
        /// The bytes of a length-delimited field (or a group's, unparsed).
        const std::string& length_delimited() const { return m_bytes; }

    private:
        friend class ExtensionFields;
        int m_number = 0;
        Kind m_kind = Kind::Varint;
        uint64_t m_value = 0;
        std::string m_bytes;
    };

    /// Reads `bytes` (a run of encoded fields); reading stops at the first malformed field.
    explicit ExtensionFields(const std::string& bytes);

    int field_count() const { return static_cast<int>(m_fields.size()); }
    const Field& field(int index) const { return m_fields.at(static_cast<size_t>(index)); }

private:
    std::vector<Field> m_fields;
};

}  // namespace DataCfg
