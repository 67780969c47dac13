#pragma once

#include <stdexcept>
#include <string>

namespace kova::sdk {

/// Raised by HttpUtil::HttpPost when the request could not be sent at all (a malformed URL, a
/// refused header, no connection, an untrusted certificate).
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kova::sdk
