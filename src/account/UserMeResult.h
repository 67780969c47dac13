#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <vector>

#include "account/JsonField.h"
#include "account/MemberData.h"
#include "account/UserRecord.h"
#include "account/UserSessionData.h"

namespace kova::sdk {

/// The answer of the profile request and of the account set-up.
class UserMeResult final {
public:
    /// Reads a whole reply text; raises RecordError when it cannot be read (not JSON, not an
    /// object or array at the top, or bad "members").
    explicit UserMeResult(std::string_view json);

    const OptionalText& Id() const { return m_Id; }
    const OptionalText& Name() const { return m_record.Name(); }
    const OptionalText& UserName() const { return m_record.Username(); }
    const OptionalText& ProviderId() const { return m_record.ProviderId(); }
    bool FBVerified() const { return m_record.FBVerified(); }
    bool PhoneVerified() const { return m_record.PhoneVerified(); }
    bool AppleVerified() const { return m_record.AppleVerified(); }
    const UserSessionData& SessionData() const { return m_SessionData; }
    const OptionalText& Provider() const { return m_record.Provider(); }
    double Balance() const { return m_record.Balance(); }
    bool Confirmed() const { return m_record.Confirmed(); }
    const OptionalText& NotificationId() const { return m_record.NotificationId(); }
    const OptionalText& Language() const { return m_Language; }
    const OptionalText& Platform() const { return m_Platform; }
    const OptionalText& Country() const { return m_record.Country(); }
    const std::vector<MemberData>& Members() const { return m_record.Members(); }

private:
    struct FromRoot {};
    UserMeResult(FromRoot, const nlohmann::json& root);

    UserRecord m_record;
    OptionalText m_Id;
    UserSessionData m_SessionData;
    OptionalText m_Language;
    OptionalText m_Platform;
};

}  // namespace kova::sdk
