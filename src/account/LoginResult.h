#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "account/JsonField.h"
#include "account/UserData.h"

namespace kova::sdk {

/// The answer of the phone login: the service's token and the user.
class LoginResult final {
public:
    /// Reads a whole reply text; raises RecordError when it cannot be read (not JSON, not an
    /// object or array at the top, or a bad "user").
    explicit LoginResult(std::string_view json);

    /// The service's access token for this user: the JSON string under "jwt", no text when
    /// there is none or the value is not a string. Never log it.
    const OptionalText& JWT() const { return m_JWT; }
    const UserData& User() const { return m_User; }

    /// The record's text form: its qualified type name, which carries no token.
    std::string ToString() const { return "kova.sdk.LoginResult"; }

private:
    struct FromRoot {};
    LoginResult(FromRoot, const nlohmann::json& root);

    OptionalText m_JWT;
    UserData m_User;
};

/// Writes the record's text form (its type name; never the token).
inline std::ostream& operator<<(std::ostream& out, const LoginResult& result) {
    return out << result.ToString();
}

}  // namespace kova::sdk
