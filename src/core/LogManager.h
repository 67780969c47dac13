#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

/// The game's logging front-end. Reading ShowLog switches it off, and every write reads it,
/// so nothing sent through here reaches the engine log; the pages write the lines that must
/// always appear straight to engine::Log instead.
class LogManager {
public:
    LogManager() = delete;

    /// The switch, as the current game state holds it.
    struct State {
        bool m_bShowLog = true;
    };
    /// The switch; starts on, and the first read of ShowLog turns it off for good.
    static bool& m_bShowLog();

    /// Turns logging off and reports the (now false) switch.
    static bool ShowLog();

    /// Writes text as an info line, when enabled and not on a phone platform.
    static void Log(std::string_view text);
    /// Writes text as an error line, when enabled.
    static void LogError(std::string_view text);
    /// Writes text as a warning line, when enabled.
    static void LogWarning(std::string_view text);
    /// Writes text as an exception line, when enabled.
    static void LogException(std::string_view text);

    /// Any streamable value, written as its text form.
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void Log(const T& value) {
        Log(std::string_view(toText(value)));
    }
    /// Any streamable value, written as an error line.
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void LogError(
        const T& value) {
        LogError(std::string_view(toText(value)));
    }
    /// Any streamable value, written as a warning line.
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void LogWarning(
        const T& value) {
        LogWarning(std::string_view(toText(value)));
    }
    /// Any streamable value, written as an exception line.
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void LogException(
        const T& value) {
        LogException(std::string_view(toText(value)));
    }

private:
    template <class T>
    static std::string toText(const T& value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }
};
