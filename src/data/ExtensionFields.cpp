/*
 * Splits a run of protobuf-encoded fields into a list of number, kind and value, in the order they
 * were encoded. The constructor does the whole parse: it reads a tag, picks the reader for its
 * wire type and stores the field only if its payload was read completely. Numeric payloads go into
 * the 64-bit value, the others into the byte string.
 */
#include "data/ExtensionFields.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

namespace DataCfg {

namespace {
using google::protobuf::internal::WireFormatLite;
}  // namespace

ExtensionFields::ExtensionFields(const std::string& bytes) {
    google::protobuf::io::ArrayInputStream input(bytes.data(), static_cast<int>(bytes.size()));
    google::protobuf::io::CodedInputStream stream(&input);
    while (true) {
        const uint32_t tag = stream.ReadTag();
        // ReadTag gives 0 at the end of the input and for an invalid tag; both end the parse.
        if (tag == 0) {
            return;
        }
        Field field;
        field.m_number = static_cast<int>(WireFormatLite::GetTagFieldNumber(tag));
        bool read = false;
        switch (WireFormatLite::GetTagWireType(tag)) {
            case WireFormatLite::WIRETYPE_VARINT:
                field.m_kind = Field::Kind::Varint;
                read = stream.ReadVarint64(&field.m_value);
                break;
            case WireFormatLite::WIRETYPE_FIXED64:
                field.m_kind = Field::Kind::Fixed64;
                read = stream.ReadLittleEndian64(&field.m_value);
                break;
            case WireFormatLite::WIRETYPE_FIXED32: {
                field.m_kind = Field::Kind::Fixed32;
                // Read into its own 32-bit variable because the stream needs that type; the upper
                // half of the stored value stays zero.
                uint32_t value = 0;
                read = stream.ReadLittleEndian32(&value);
                field.m_value = value;
                break;
            }
            case WireFormatLite::WIRETYPE_LENGTH_DELIMITED: {
                field.m_kind = Field::Kind::LengthDelimited;
                uint32_t length = 0;
                read = stream.ReadVarint32(&length) &&
                       stream.ReadString(&field.m_bytes, static_cast<int>(length));
                break;
            }
            case WireFormatLite::WIRETYPE_START_GROUP: {
                // Kept whole: a group's inner fields belong to a schema this build lacks.
                field.m_kind = Field::Kind::Group;
                google::protobuf::io::StringOutputStream out(&field.m_bytes);
                // The coded stream hands its last bytes to the string when it is destroyed, so it
                // must go out of scope before the field is moved into the list.
                google::protobuf::io::CodedOutputStream copy(&out);
                read = WireFormatLite::SkipField(&stream, tag, &copy);
                break;
            }
            default:
                // An end-group tag with no open group, or an unknown wire type, leaves read false
                // and stops the parse.
                break;
        }
        // The field cut short is dropped; those before it stay.
        if (!read) {
            return;
        }
        m_fields.push_back(std::move(field));
    }
}

}  // namespace DataCfg
