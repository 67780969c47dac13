#pragma once

#include <string>

#include "account/LoginResult.h"

namespace kova::sdk {

/// Receives the outcome of a phone login.
class ILoginInterface {
public:
    virtual ~ILoginInterface() = default;
    /// The login succeeded; data carries the token and the user.
    virtual void OnSuccess(LoginResult data) = 0;
    /// The login failed; messagel is the reply text with any token blanked.
    virtual void OnFail(std::string messagel) = 0;
};

}  // namespace kova::sdk
