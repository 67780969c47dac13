#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <vector>

#include "account/JsonField.h"

namespace kova::sdk {

/// One member of a user's team, from one element of a "members" array.
class MemberData final {
public:
    /// Reads an element; an element that is not an object or array raises RecordError.
    explicit MemberData(const nlohmann::json& node);

    /// The list under "members": absent gives an empty list, anything but an array raises
    /// RecordError, and each element becomes one entry in array order.
    static std::vector<MemberData> ReadList(const nlohmann::json& node);

    const OptionalText& Id() const { return m_Id; }
    const OptionalText& Type() const { return m_Type; }
    const OptionalText& Name() const { return m_Name; }
    const OptionalText& Username() const { return m_Username; }
    const OptionalText& ProfilePicture() const { return m_ProfilePicture; }
    uint32_t TeamSize() const { return m_TeamSize; }
    double Balance() const { return m_Balance; }
    const OptionalText& Language() const { return m_Language; }
    bool Active() const { return m_Active; }

private:
    OptionalText m_Id;
    OptionalText m_Type;
    OptionalText m_Name;
    OptionalText m_Username;
    OptionalText m_ProfilePicture;
    uint32_t m_TeamSize = 0;
    double m_Balance = 0;
    OptionalText m_Language;
    bool m_Active = false;
};

}  // namespace kova::sdk
