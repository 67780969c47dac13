#pragma once

#include <nlohmann/json_fwd.hpp>

namespace kova::sdk {

/// The session of a login answer's user: a record without fields; nothing is read.
class SessionData final {
public:
    SessionData() = default;
    explicit SessionData(const nlohmann::json& /*node*/) {}
};

}  // namespace kova::sdk
