/*
 * Hands the node and its two time member names to SessionRatesReader.
 */
#include "account/MiningSessionData.h"

namespace kova::sdk {

MiningSessionData::MiningSessionData(const nlohmann::json& node)
    : SessionRatesReader(node, "startTime", "endTime") {}

}  // namespace kova::sdk
