#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

#include "account/JsonField.h"

namespace kova::sdk {

/// The answer of the SMS-code request: three plain fields filled by name from a JSON object.
class LoginApplyResult {
public:
    OptionalText code;
    OptionalText message;
    OptionalText requestId;

    /// Maps a reply text onto the fields; a text that is not a JSON object raises RecordError.
    static LoginApplyResult FromJson(std::string_view json);
};

/// The reader's mapping of members to fields by name (absent members give no text).
void from_json(const nlohmann::json& node, LoginApplyResult& result);

}  // namespace kova::sdk
