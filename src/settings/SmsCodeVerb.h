#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/input/InputScript.h"

/// The input-script verb "smscode FILE FIELD_PATH": types the SMS code that the account
/// service printed last into FILE (its output, as a player would read the code off a phone)
/// into the input field at FIELD_PATH. It lets a headless run register a phone number
/// through the local account service.
///
///     2.0 smscode /tmp/service.out
///     UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/region/CodeInputField
class SmsCodeVerb {
public:
    SmsCodeVerb() = delete;

    /// The verb, for the program's list of script verbs.
    static engine::InputScript::Verb make();
    /// The code of the last "SMS code for CC NUMBER: CODE" line of the service's output.
    static std::optional<std::string> lastCode(std::string_view output);
};
