#pragma once

#include <stdexcept>
#include <string>

namespace kova::sdk {

/// Raised when an account reply cannot be read into a record; no record is produced.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kova::sdk
