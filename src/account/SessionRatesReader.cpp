/*
 * Fills the shared session fields from one JSON node; the caller chooses the two time keys, while
 * the four number keys are fixed here.
 */
#include "account/SessionRatesReader.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

SessionRatesReader::SessionRatesReader(const nlohmann::json& node, const char* startKey,
                                       const char* endKey) {
    // Leaving early keeps the member initializers, so all four numbers stay 0.
    if (!node.is_object()) {
        return;
    }
    m_StartTime = JsonField::text(node, startKey);
    m_EndTime = JsonField::text(node, endKey);
    m_Rate = JsonField::number(node, "rate");
    m_BaseRate = JsonField::number(node, "baseRate");
    m_Pending = JsonField::number(node, "pending");
    m_ReferralRate = JsonField::number(node, "referralRate");
}

}  // namespace kova::sdk
