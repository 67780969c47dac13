#pragma once

#include "engine/input/InputScript.h"

/// The script verb "channel logout", "channel fail", "channel switch", "channel down" or
/// "channel up": the local channel SDK logs the player out, refuses the next login, switches
/// accounts, refuses every login from now on, or logs players in again.
class ChannelScriptVerb {
public:
    static engine::InputScript::Verb make();
};
