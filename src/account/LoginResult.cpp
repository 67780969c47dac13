#include "account/LoginResult.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

LoginResult::LoginResult(std::string_view json)
    : LoginResult(FromRoot{}, JsonField::parseContainer(json)) {}

LoginResult::LoginResult(FromRoot, const nlohmann::json& root)
    : m_JWT(JsonField::text(root, "jwt")), m_User(JsonField::member(root, "user")) {}

}  // namespace kova::sdk
