/*
 * Passes text on to the engine log only when a switch held in the current game state allows it;
 * each write asks ShowLog first.
 */
#include "core/LogManager.h"

#include "core/GameState.h"
#include "engine/log/Log.h"
#include "engine/runtime/Platform.h"

bool& LogManager::m_bShowLog() {
    return GameState::current().part<State>().m_bShowLog;
}

bool LogManager::ShowLog() {
    // Stored before it is read back, so even the first call, with the switch still true, returns
    // false.
    m_bShowLog() = false;
    return m_bShowLog();
}

void LogManager::Log(std::string_view text) {
    if (ShowLog() && !engine::Platform::isMobile(engine::Platform::kind())) {
        engine::Log::info(text);
    }
}

void LogManager::LogError(std::string_view text) {
    if (ShowLog()) {
        engine::Log::error(text);
    }
}

void LogManager::LogWarning(std::string_view text) {
    if (ShowLog()) {
        engine::Log::warning(text);
    }
}

void LogManager::LogException(std::string_view text) {
    if (ShowLog()) {
        engine::Log::exception(text);
    }
}
