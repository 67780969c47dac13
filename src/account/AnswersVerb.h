#pragma once

#include "engine/input/InputScript.h"

/// The input-script verb "answers": holds the run until the account service has answered
/// every request made so far (at most kLimitSeconds of real time). A headless run steps game
/// time faster than the network answers; a player would wait for the answer before typing
/// on, and so does a script.
///
///     1.0 click UIRoot/Page_Setting/Page_Setting(Show)/bg/Login/region/Button
///     1.2 answers
class AnswersVerb {
public:
    AnswersVerb() = delete;

    static constexpr int kLimitSeconds = 20;

    /// The verb, for the program's list of script verbs.
    static engine::InputScript::Verb make();
};
