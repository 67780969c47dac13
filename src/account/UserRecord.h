#pragma once

#include <nlohmann/json_fwd.hpp>

#include <vector>

#include "account/JsonField.h"
#include "account/MemberData.h"

namespace kova::sdk {

/// The part of a user record that the service sends alike in a login answer (under "user") and
/// in the profile answer: names, verifications, provider, balance and team. Both answers read
/// it here, so that a field is read one way wherever it comes from; each adds the members only
/// it carries.
class UserRecord final {
public:
    /// Reads the shared members of the node; "members" is read last, and anything but an array
    /// under it raises RecordError.
    explicit UserRecord(const nlohmann::json& node);

    const OptionalText& Name() const { return m_Name; }
    const OptionalText& Username() const { return m_Username; }
    const OptionalText& ProviderId() const { return m_ProviderId; }
    bool FBVerified() const { return m_FBVerified; }
    bool PhoneVerified() const { return m_PhoneVerified; }
    bool AppleVerified() const { return m_AppleVerified; }
    const OptionalText& Provider() const { return m_Provider; }
    double Balance() const { return m_Balance; }
    bool Confirmed() const { return m_Confirmed; }
    const OptionalText& NotificationId() const { return m_NotificationId; }
    const OptionalText& Country() const { return m_Country; }
    const std::vector<MemberData>& Members() const { return m_Members; }

private:
    OptionalText m_Name;
    OptionalText m_Username;
    OptionalText m_ProviderId;
    bool m_FBVerified = false;
    bool m_PhoneVerified = false;
    bool m_AppleVerified = false;
    OptionalText m_Provider;
    double m_Balance = 0;
    bool m_Confirmed = false;
    OptionalText m_NotificationId;
    OptionalText m_Country;
    std::vector<MemberData> m_Members;
};

}  // namespace kova::sdk
