/*
 * Four severities share one static switch, and each write asks ShowLog() before it touches
 * engine::Log. ShowLog() clears the switch before returning it, so the condition is false even
 * straight after resetStatics().
 */
#include "core/LogManager.h"

#include "engine/log/Log.h"
#include "engine/runtime/Platform.h"

void LogManager::resetStatics() {
    m_bShowLog = true;
}

bool LogManager::ShowLog() {
    m_bShowLog = false;
    return m_bShowLog;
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
