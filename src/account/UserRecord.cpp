/*
 * Fills a user record from one JSON node, entirely in the constructor's initialiser list.
 */
#include "account/UserRecord.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

// Fields are initialised in the order the header declares them, not the order written here, so
// m_Members has to stay declared last to be read last.
UserRecord::UserRecord(const nlohmann::json& node)
    : m_Name(JsonField::text(node, "name")),
      m_Username(JsonField::text(node, "username")),
      m_ProviderId(JsonField::text(node, "providerId")),
      m_FBVerified(JsonField::boolean(node, "fbVerified")),
      m_PhoneVerified(JsonField::boolean(node, "phoneVerified")),
      m_AppleVerified(JsonField::boolean(node, "appleVerified")),
      m_Provider(JsonField::text(node, "provider")),
      m_Balance(JsonField::number(node, "balance")),
      m_Confirmed(JsonField::boolean(node, "confirmed")),
      m_NotificationId(JsonField::text(node, "notificationId")),
      m_Country(JsonField::text(node, "country")),
      m_Members(MemberData::ReadList(node)) {}

}  // namespace kova::sdk
