/*
 * Builds the login user in one pass over its JSON node, with the container check tucked into the
 * first initializer so that a bad node is refused before any field is read. The session member is
 * left out of the list and is default-constructed.
 */
#include "account/UserData.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

namespace {

// Hands back the same node so the check fits inside an expression. It guards the other reads only
// because m_Id is the first member declared: initializers run in declaration order.
const nlohmann::json& checked(const nlohmann::json& node) {
    JsonField::requireContainer(node, "\"user\"");
    return node;
}

}  // namespace

// The nested records are built in their row's place, from whatever their key holds.
UserData::UserData(const nlohmann::json& node)
    : m_Id(JsonField::text(checked(node), "_id")),
      m_FBVerified(JsonField::boolean(node, "fbVerified")),
      m_AppleVerified(JsonField::boolean(node, "appleVerified")),
      m_PhoneVerified(JsonField::boolean(node, "phoneVerified")),
      m_Provider(JsonField::text(node, "provider")),
      m_Role(JsonField::text(node, "role")),
      m_Balance(JsonField::number(node, "balance")),
      m_Confirmed(JsonField::boolean(node, "confirmed")),
      m_Blocked(JsonField::boolean(node, "blocked")),
      m_CreatedAt(JsonField::text(node, "createdAt")),
      m_UpdatedAt(JsonField::text(node, "updatedAt")),
      m_Username(JsonField::text(node, "username")),
      m_ProviderId(JsonField::text(node, "providerId")),
      m_Name(JsonField::text(node, "name")),
      m_NotificationId(JsonField::text(node, "notificationId")),
      m_Country(JsonField::text(node, "country")),
      m_MiningSession(JsonField::member(node, "miningSession")),
      m_Members(MemberData::ReadList(node)) {}

}  // namespace kova::sdk
