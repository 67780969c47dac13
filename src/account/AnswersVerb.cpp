/*
 * A script step that waits by polling: parsing accepts the verb only when bare, and running it
 * delivers answers from inside the step through WaitForAll.
 */
#include "account/AnswersVerb.h"

#include <chrono>

#include "account/HttpUtil.h"
#include "engine/log/Log.h"

engine::InputScript::Verb AnswersVerb::make() {
    return {"answers",
            [](std::string_view argument) -> engine::Status {
                if (!argument.empty()) {
                    return engine::Error{"answers takes nothing after it"};
                }
                return {};
            },
            [](engine::Runtime&, const std::string&) {
                // Times out after 20 s of real time; that is only logged, and the script goes on.
                if (!kova::sdk::HttpUtil::WaitForAll(std::chrono::seconds(kLimitSeconds))) {
                    engine::Log::error("script: the account service did not answer within " +
                                       std::to_string(kLimitSeconds) + " s");
                }
            }};
}
