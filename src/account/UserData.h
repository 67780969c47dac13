#pragma once

#include <nlohmann/json_fwd.hpp>

#include <vector>

#include "account/JsonField.h"
#include "account/MemberData.h"
#include "account/MiningSessionData.h"
#include "account/SessionData.h"
#include "account/UserRecord.h"

namespace kova::sdk {

/// The user of a login answer, from the node under "user".
class UserData final {
public:
    /// Reads the node; an object or array is read (an array has no members), anything else
    /// raises RecordError.
    explicit UserData(const nlohmann::json& node);

    const OptionalText& Id() const { return m_Id; }
    bool FBVerified() const { return m_record.FBVerified(); }
    bool AppleVerified() const { return m_record.AppleVerified(); }
    bool PhoneVerified() const { return m_record.PhoneVerified(); }
    const OptionalText& Provider() const { return m_record.Provider(); }
    const OptionalText& Role() const { return m_Role; }
    double Balance() const { return m_record.Balance(); }
    bool Confirmed() const { return m_record.Confirmed(); }
    bool Blocked() const { return m_Blocked; }
    /// Never read from the answer: always an empty session.
    const SessionData& Session() const { return m_Session; }
    /// As sent; no date conversion.
    const OptionalText& CreatedAt() const { return m_CreatedAt; }
    const OptionalText& UpdatedAt() const { return m_UpdatedAt; }
    const OptionalText& Username() const { return m_record.Username(); }
    const OptionalText& ProviderId() const { return m_record.ProviderId(); }
    const OptionalText& Name() const { return m_record.Name(); }
    const OptionalText& NotificationId() const { return m_record.NotificationId(); }
    const OptionalText& Country() const { return m_record.Country(); }
    const MiningSessionData& MiningSession() const { return m_MiningSession; }
    const std::vector<MemberData>& Members() const { return m_record.Members(); }

private:
    /// First, so that the node is checked before anything is read from it.
    UserRecord m_record;
    OptionalText m_Id;
    OptionalText m_Role;
    bool m_Blocked = false;
    SessionData m_Session;
    OptionalText m_CreatedAt;
    OptionalText m_UpdatedAt;
    MiningSessionData m_MiningSession;
};

}  // namespace kova::sdk
