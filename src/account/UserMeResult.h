#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <vector>

#include "account/JsonField.h"
#include "account/MemberData.h"
#include "account/UserSessionData.h"

namespace kova::sdk {

/// The answer of the profile request and of the account set-up.
class UserMeResult final {
public:
    /// Reads a whole reply text; raises RecordError when it cannot be read (not JSON, not an
    /// object or array at the top, or bad "members").
    explicit UserMeResult(std::string_view json);

    const OptionalText& Id() const { return m_Id; }
    const OptionalText& Name() const { return m_Name; }
    const OptionalText& UserName() const { return m_UserName; }
    const OptionalText& ProviderId() const { return m_ProviderId; }
    bool FBVerified() const { return m_FBVerified; }
    bool PhoneVerified() const { return m_PhoneVerified; }
    bool AppleVerified() const { return m_AppleVerified; }
    const UserSessionData& SessionData() const { return m_SessionData; }
    const OptionalText& Provider() const { return m_Provider; }
    double Balance() const { return m_Balance; }
    bool Confirmed() const { return m_Confirmed; }
    const OptionalText& NotificationId() const { return m_NotificationId; }
    const OptionalText& Language() const { return m_Language; }
    const OptionalText& Platform() const { return m_Platform; }
    const OptionalText& Country() const { return m_Country; }
    const std::vector<MemberData>& Members() const { return m_Members; }

private:
    struct FromRoot {};
    UserMeResult(FromRoot, const nlohmann::json& root);

    OptionalText m_Id;
    OptionalText m_Name;
    OptionalText m_UserName;
    OptionalText m_ProviderId;
    bool m_FBVerified = false;
    bool m_PhoneVerified = false;
    bool m_AppleVerified = false;
    UserSessionData m_SessionData;
    OptionalText m_Provider;
    double m_Balance = 0;
    bool m_Confirmed = false;
    OptionalText m_NotificationId;
    OptionalText m_Language;
    OptionalText m_Platform;
    OptionalText m_Country;
    std::vector<MemberData> m_Members;
};

}  // namespace kova::sdk
