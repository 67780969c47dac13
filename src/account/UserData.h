#pragma once

#include <nlohmann/json_fwd.hpp>

#include <vector>

#include "account/JsonField.h"
#include "account/MemberData.h"
#include "account/MiningSessionData.h"
#include "account/SessionData.h"

namespace kova::sdk {

/// The user of a login answer, from the node under "user".
class UserData final {
public:
    /// Reads the node; an object or array is read (an array has no members), anything else
    /// raises RecordError.
    explicit UserData(const nlohmann::json& node);

    const OptionalText& Id() const { return m_Id; }
    bool FBVerified() const { return m_FBVerified; }
    bool AppleVerified() const { return m_AppleVerified; }
    bool PhoneVerified() const { return m_PhoneVerified; }
    const OptionalText& Provider() const { return m_Provider; }
    const OptionalText& Role() const { return m_Role; }
    double Balance() const { return m_Balance; }
    bool Confirmed() const { return m_Confirmed; }
    bool Blocked() const { return m_Blocked; }
    /// Never read from the answer: always an empty session.
    const SessionData& Session() const { return m_Session; }
    /// As sent; no date conversion.
    const OptionalText& CreatedAt() const { return m_CreatedAt; }
    const OptionalText& UpdatedAt() const { return m_UpdatedAt; }
    const OptionalText& Username() const { return m_Username; }
    const OptionalText& ProviderId() const { return m_ProviderId; }
    const OptionalText& Name() const { return m_Name; }
    const OptionalText& NotificationId() const { return m_NotificationId; }
    const OptionalText& Country() const { return m_Country; }
    const MiningSessionData& MiningSession() const { return m_MiningSession; }
    const std::vector<MemberData>& Members() const { return m_Members; }

private:
    OptionalText m_Id;
    bool m_FBVerified = false;
    bool m_AppleVerified = false;
    bool m_PhoneVerified = false;
    OptionalText m_Provider;
    OptionalText m_Role;
    double m_Balance = 0;
    bool m_Confirmed = false;
    bool m_Blocked = false;
    SessionData m_Session;
    OptionalText m_CreatedAt;
    OptionalText m_UpdatedAt;
    OptionalText m_Username;
    OptionalText m_ProviderId;
    OptionalText m_Name;
    OptionalText m_NotificationId;
    OptionalText m_Country;
    MiningSessionData m_MiningSession;
    std::vector<MemberData> m_Members;
};

}  // namespace kova::sdk
