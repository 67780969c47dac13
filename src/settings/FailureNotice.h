#pragma once

#include <string>
#include <string_view>

/// What the registration panel's message line says when a request to the account service
/// fails: which step failed and why, in Chinese, and below it the client's own failure text
/// as one printable line; each line shortened to fit the panel.
class FailureNotice {
public:
    FailureNotice() = delete;

    /// The step of the registration that failed.
    enum class Step { CodeRequest, Login, SetName };

    /// The widest line of a notice in columns: a Chinese character takes two, other
    /// characters one. The message line holds about 66 at its font size.
    static constexpr size_t kColumns = 60;

    /// The notice for a failure text of the account client (a reply body or the HTTP layer's
    /// description of the failure, its token blanked already).
    static std::string forPlayer(Step step, std::string_view failure);
    /// Why the request failed, in Chinese, read from the failure text.
    static std::string reasonOf(Step step, std::string_view failure);
    /// `text` cut at a character boundary so that it takes at most `columns` columns, "…"
    /// included when it was cut.
    static std::string fitted(std::string_view text, size_t columns);
    /// The columns a text takes.
    static size_t columnsOf(std::string_view text);
};
