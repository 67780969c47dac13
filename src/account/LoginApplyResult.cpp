/*
 * Reads the SMS-code reply: FromJson parses the text, and get<LoginApplyResult>() reaches
 * from_json through argument-dependent lookup.
 */
#include "account/LoginApplyResult.h"

#include <nlohmann/json.hpp>

#include "account/RecordError.h"

namespace kova::sdk {

void from_json(const nlohmann::json& node, LoginApplyResult& result) {
    // An array is refused too, before the fields are looked up by name.
    if (!node.is_object()) {
        throw RecordError(std::string("the reply is not a JSON object but ") + node.type_name());
    }
    result.code = JsonField::text(node, "code");
    result.message = JsonField::text(node, "message");
    result.requestId = JsonField::text(node, "requestId");
}

LoginApplyResult LoginApplyResult::FromJson(std::string_view json) {
    return JsonField::parse(json).get<LoginApplyResult>();
}

}  // namespace kova::sdk
