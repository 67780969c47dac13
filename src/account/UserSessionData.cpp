/*
 * Reads a profile session by handing its time keys to the shared reader.
 */
#include "account/UserSessionData.h"

namespace kova::sdk {

UserSessionData::UserSessionData(const nlohmann::json& node)
    : SessionRatesReader(node, "start", "end") {}

}  // namespace kova::sdk
