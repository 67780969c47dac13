#include "account/UserSessionData.h"

#include <nlohmann/json.hpp>

namespace kova::sdk {

UserSessionData::UserSessionData(const nlohmann::json& node) {
    if (!node.is_object()) {
        return;
    }
    m_StartTime = JsonField::text(node, "start");
    m_EndTime = JsonField::text(node, "end");
    m_Rate = JsonField::number(node, "rate");
    m_BaseRate = JsonField::number(node, "baseRate");
    m_Pending = JsonField::number(node, "pending");
    m_ReferralRate = JsonField::number(node, "referralRate");
}

}  // namespace kova::sdk
