#include "account/LoginResult.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

namespace {

/// The token under "jwt": a credential is a JSON string, so a number, a boolean or a
/// container there is no token rather than the text it would read as.
OptionalText tokenOf(const nlohmann::json& root) {
    if (!root.is_object()) {
        return std::nullopt;
    }
    const auto found = root.find("jwt");
    if (found == root.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

}  // namespace

LoginResult::LoginResult(std::string_view json)
    : LoginResult(FromRoot{}, JsonField::parseContainer(json)) {}

LoginResult::LoginResult(FromRoot, const nlohmann::json& root)
    : m_JWT(tokenOf(root)), m_User(JsonField::member(root, "user")) {}

}  // namespace kova::sdk
