#pragma once

#include "engine/input/InputScript.h"

/// The script verb "channel logout", "channel fail" or "channel switch": the local channel
/// SDK logs the player out, refuses the next login, or switches accounts.
class ChannelScriptVerb {
public:
    static engine::InputScript::Verb make();
};
