#pragma once

#include <nlohmann/json_fwd.hpp>

#include "account/SessionRatesReader.h"

namespace kova::sdk {

/// The mining session of a login answer's user, from the node under "miningSession".
class MiningSessionData final : public SessionRatesReader {
public:
    /// Reads the node; any value that is not an object gives every field its default.
    explicit MiningSessionData(const nlohmann::json& node);
};

}  // namespace kova::sdk
