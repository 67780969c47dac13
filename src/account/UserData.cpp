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
    : m_record(checked(node)),
      m_Id(JsonField::text(node, "_id")),
      m_Role(JsonField::text(node, "role")),
      m_Blocked(JsonField::boolean(node, "blocked")),
      m_CreatedAt(JsonField::text(node, "createdAt")),
      m_UpdatedAt(JsonField::text(node, "updatedAt")),
      m_MiningSession(JsonField::member(node, "miningSession")) {}

}  // namespace kova::sdk
