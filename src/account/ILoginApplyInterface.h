#pragma once

#include <string>

namespace kova::sdk {

/// Receives the outcome of an SMS-code request.
class ILoginApplyInterface {
public:
    virtual ~ILoginApplyInterface() = default;
    /// The code was sent to this number; the arguments are the caller's own.
    virtual void OnSuccess(std::string countryCode, std::string number) = 0;
    /// The request failed; messagel is the reply text with any token blanked.
    virtual void OnFail(std::string messagel) = 0;
};

}  // namespace kova::sdk
