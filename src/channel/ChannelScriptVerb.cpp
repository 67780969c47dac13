/*
 * Builds the script verb that drives the local channel SDK from an input script. The first
 * function checks the argument and returns an error that lists the accepted words; the second
 * carries the step out on the current game state's SDK.
 */
#include "channel/ChannelScriptVerb.h"

#include <string>

#include "channel/LocalChannelSdk.h"
#include "engine/runtime/Runtime.h"

engine::InputScript::Verb ChannelScriptVerb::make() {
    return {"channel",
            [](std::string_view argument) -> engine::Status {
                if (argument == "logout" || argument == "fail" || argument == "switch" ||
                    argument == "down" || argument == "up") {
                    return {};
                }
                return engine::Error{"wants logout, fail, switch, down or up, not \"" +
                                     std::string(argument) + "\""};
            },
            [](engine::Runtime& /*runtime*/, const std::string& argument) {
                LocalChannelSdk& sdk = LocalChannelSdk::getInstance();
                if (argument == "logout") {
                    sdk.logout();
                } else if (argument == "fail") {
                    sdk.failNextLogin();
                } else if (argument == "down" || argument == "up") {
                    sdk.refuseLogins(argument == "down");
                } else {
                    // Relies on the check above: only "switch" should get this far. A word added
                    // to the check but not to this chain would switch accounts.
                    sdk.switchAccount();
                }
            }};
}
