/*
 * Each accessor returns a reference into the current game state's share, so a written value lasts
 * as long as that state and a new state starts from the defaults.
 */
#include "core/ConstValue.h"

#include "core/GameState.h"

namespace {
ConstValue::State& state() {
    return GameState::current().part<ConstValue::State>();
}
}  // namespace

std::string& ConstValue::testLog() {
    return state().testLog;
}

bool& ConstValue::DebugMode() {
    return state().DebugMode;
}

bool& ConstValue::UpdateMode() {
    return state().UpdateMode;
}

std::string& ConstValue::AppName() {
    return state().AppName;
}

// Made once from the default AppName; assigning AppName() later does not change it.
std::string& ConstValue::AppPrefix() {
    return state().AppPrefix;
}

std::string& ConstValue::AssetDirname() {
    return state().AssetDirname;
}

std::string& ConstValue::WebUrl() {
    return state().WebUrl;
}
