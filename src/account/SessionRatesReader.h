#pragma once

#include <nlohmann/json_fwd.hpp>

#include "account/JsonField.h"

namespace kova::sdk {

/// A session's times and rates as the account service sends them. The login answer and the
/// profile answer name the two times differently, so each session class passes its own keys.
class SessionRatesReader {
public:
    const OptionalText& StartTime() const { return m_StartTime; }
    const OptionalText& EndTime() const { return m_EndTime; }
    double Rate() const { return m_Rate; }
    double BaseRate() const { return m_BaseRate; }
    double Pending() const { return m_Pending; }
    double ReferralRate() const { return m_ReferralRate; }

protected:
    /// Reads the node; any value that is not an object gives every field its default.
    SessionRatesReader(const nlohmann::json& node, const char* startKey, const char* endKey);

private:
    OptionalText m_StartTime;
    OptionalText m_EndTime;
    double m_Rate = 0;
    double m_BaseRate = 0;
    double m_Pending = 0;
    double m_ReferralRate = 0;
};

}  // namespace kova::sdk
