#include "account/UserMeResult.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

// Delegating lets the text be parsed once and the root be shared by all the member initializers.
UserMeResult::UserMeResult(std::string_view json)
    : UserMeResult(FromRoot{}, JsonField::parseContainer(json)) {}

UserMeResult::UserMeResult(FromRoot, const nlohmann::json& root)
    : m_record(root),
      m_Id(JsonField::text(root, "id")),
      m_SessionData(JsonField::member(root, "session")),
      m_Language(JsonField::text(root, "language")),
      m_Platform(JsonField::text(root, "platform")) {}

}  // namespace kova::sdk
