#include <gtest/gtest.h>

#include <string>

#include "core/LogManager.h"
#include "engine/log/Log.h"

namespace {

// A type that is neither text nor number, to show that a write takes anything with a stream
// operator.
struct Streamable {
    int value;
    friend std::ostream& operator<<(std::ostream& out, const Streamable& s) {
        return out << "streamable " << s.value;
    }
};

TEST(LogManagerTest, SwitchStartsOnAndTheFirstReadTurnsItOff) {
    // Each case starts from a fresh game state, as a run does: nothing has read ShowLog yet.
    EXPECT_TRUE(LogManager::m_bShowLog());
    LogManager::m_bShowLog() = true;
    EXPECT_FALSE(LogManager::ShowLog());
    EXPECT_FALSE(LogManager::m_bShowLog());
    EXPECT_FALSE(LogManager::ShowLog());
}

// Every write reads the switch first, so even with the switch set nothing reaches the log.
TEST(LogManagerTest, NothingIsWrittenThroughAnyLevel) {
    engine::Log::setConsoleEnabled(false);
    engine::LogCapture capture;
    const std::string text = "through the front-end";
    for (int level = 0; level < 4; ++level) {
        LogManager::m_bShowLog() = true;
        switch (level) {
            case 0:
                LogManager::Log(text);
                break;
            case 1:
                LogManager::LogError(text);
                break;
            case 2:
                LogManager::LogWarning(text);
                break;
            default:
                LogManager::LogException(text);
                break;
        }
        EXPECT_FALSE(LogManager::m_bShowLog()) << "level " << level;
    }
    LogManager::m_bShowLog() = true;
    LogManager::Log(42);
    LogManager::m_bShowLog() = true;
    LogManager::LogError(Streamable{7});
    EXPECT_TRUE(capture.lines().empty()) << capture.texts().front();
}

}  // namespace
