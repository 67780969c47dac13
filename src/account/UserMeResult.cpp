/*
 * Parses a profile reply and reads its fields in two steps: the public constructor turns text into
 * a JSON root, then delegates to a private one that fills the members from it.
 */
#include "account/UserMeResult.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

// Delegating lets the text be parsed once and the root be shared by all the member initializers.
UserMeResult::UserMeResult(std::string_view json)
    : UserMeResult(FromRoot{}, JsonField::parseContainer(json)) {}

// The empty private tag reserves this overload for the delegation above.
UserMeResult::UserMeResult(FromRoot, const nlohmann::json& root)
    : m_Id(JsonField::text(root, "id")),
      m_Name(JsonField::text(root, "name")),
      m_UserName(JsonField::text(root, "username")),
      m_ProviderId(JsonField::text(root, "providerId")),
      m_FBVerified(JsonField::boolean(root, "fbVerified")),
      m_PhoneVerified(JsonField::boolean(root, "phoneVerified")),
      m_AppleVerified(JsonField::boolean(root, "appleVerified")),
      m_SessionData(JsonField::member(root, "session")),
      m_Provider(JsonField::text(root, "provider")),
      m_Balance(JsonField::number(root, "balance")),
      m_Confirmed(JsonField::boolean(root, "confirmed")),
      m_NotificationId(JsonField::text(root, "notificationId")),
      m_Language(JsonField::text(root, "language")),
      m_Platform(JsonField::text(root, "platform")),
      m_Country(JsonField::text(root, "country")),
      m_Members(MemberData::ReadList(root)) {}

}  // namespace kova::sdk
