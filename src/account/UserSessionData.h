#pragma once

#include <nlohmann/json_fwd.hpp>

#include "account/SessionRatesReader.h"

namespace kova::sdk {

/// The session of a profile answer, from the node under "session" (keys "start" and "end").
class UserSessionData final : public SessionRatesReader {
public:
    /// Reads the node; any value that is not an object gives every field its default.
    explicit UserSessionData(const nlohmann::json& node);
};

}  // namespace kova::sdk
