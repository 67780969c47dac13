#pragma once

#include <string>
#include <string_view>

/// What the registration panel's message line says when a request to the account service
/// fails: first which step failed and why, in Chinese; below it, short and in smaller print,
/// the client's own failure text as one printable line for whoever has to look into it.
class FailureNotice {
public:
    FailureNotice() = delete;

    /// The step of the registration that failed.
    enum class Step { CodeRequest, Login, SetName };

    /// The widest line of a notice in columns: a Chinese character takes two, other
    /// characters one. The message line holds about 66 at its font size.
    static constexpr size_t kColumns = 60;
    /// The widest technical detail: a glance, not a report (the engine log keeps it whole).
    static constexpr size_t kDetailColumns = 40;

    /// The notice for a failure text of the account client (a reply body or the HTTP layer's
    /// description of the failure, its token blanked already): the lead, and the detail on a
    /// second line when there is one.
    static std::string forPlayer(Step step, std::string_view failure);
    /// The step and the reason in Chinese: "验证码发送失败：无法连接服务器".
    static std::string lead(Step step, std::string_view failure);
    /// The client's failure text, one printable line of at most kDetailColumns columns,
    /// without the words that the lead has said already; empty for an empty text.
    static std::string detail(std::string_view failure);
    /// Why the request failed, in Chinese, read from the failure text.
    static std::string reasonOf(Step step, std::string_view failure);
    /// `text` cut at a character boundary so that it takes at most `columns` columns, "…"
    /// included when it was cut.
    static std::string fitted(std::string_view text, size_t columns);
    /// The columns a text takes.
    static size_t columnsOf(std::string_view text);
};
