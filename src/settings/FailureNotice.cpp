/*
 * Turns the failure text of an account request into a notice for the player. reasonOf() sorts the
 * text by its opening words: the HttpUtil prefixes mark requests not sent, failed connections and
 * HTTP statuses, and a text with no known opening is taken for a reply body. lead() joins that
 * reason to the name of the step, detail() keeps the technical remainder, and both pass through
 * fitted(), which measures in columns rather than bytes. forPlayer() puts the two on separate
 * lines.
 */
#include "settings/FailureNotice.h"

#include <nlohmann/json.hpp>

#include "account/HttpUtil.h"
#include "engine/base/PrintableText.h"
#include "engine/base/Utf8.h"

namespace {

using kova::sdk::HttpUtil;

const char* const kEllipsis = "…";

const char* titleOf(FailureNotice::Step step) {
    switch (step) {
        case FailureNotice::Step::CodeRequest:
            return "验证码发送失败";
        case FailureNotice::Step::Login:
            return "登录失败";
        case FailureNotice::Step::SetName:
            return "名字设置失败";
    }
    return "请求失败";
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// Characters of East Asian scripts and full-width forms take two columns.
bool isWide(char32_t point) {
    return point >= 0x1100 &&
           (point <= 0x115F || (point >= 0x2E80 && point <= 0xA4CF) ||
            (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
            (point >= 0xFE30 && point <= 0xFE4F) || (point >= 0xFF00 && point <= 0xFF60) ||
            (point >= 0xFFE0 && point <= 0xFFE6) || point >= 0x20000);
}

std::string statusReason(FailureNotice::Step step, std::string_view failure) {
    // Expects a text that starts with kStatus, with a three-digit status right behind it. Where no
    // digits follow, atoi gives 0 and the answer is the general server error.
    const std::string_view rest = failure.substr(std::string_view(HttpUtil::kStatus).size());
    const int status = std::atoi(std::string(rest.substr(0, 3)).c_str());
    const std::string code = "（" + std::to_string(status) + "）";
    if (status >= 300 && status < 400) {
        return "服务器要求转到别的地址" + code;
    }
    // Tested before the general 4xx case, which would otherwise take it: 401 at the login speaks
    // of the code, while 401 at another step reads as a refused request.
    if (step == FailureNotice::Step::Login && (status == 401 || status == 403)) {
        return "验证码不对或已失效" + code;
    }
    if (status >= 400 && status < 500) {
        return "服务器拒绝了请求" + code;
    }
    return "服务器出错" + code;
}

/// A reply body that the client could not use.
std::string bodyReason(FailureNotice::Step step, std::string_view failure) {
    // With exceptions turned off, text that is not JSON gives a discarded value instead of a
    // throw. Valid JSON that is no object, such as a bare number, is treated alike.
    const nlohmann::json reply = nlohmann::json::parse(failure, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        return "服务器的回答无法读取";
    }
    if (step == FailureNotice::Step::Login) {
        return "服务器的回答中没有可用的登录凭据";
    }
    return "服务器没有答应";
}

}  // namespace

std::string FailureNotice::reasonOf(Step step, std::string_view failure) {
    if (failure.empty()) {
        return "服务器的回答是空的";
    }
    if (failure.starts_with(HttpUtil::kNotSent)) {
        return "请求无法发出";
    }
    if (failure.starts_with(HttpUtil::kFailed)) {
        // Timeouts are looked for first, so a text that mentions both a timeout and SSL reads as a
        // late answer.
        if (contains(failure, "timed out") || contains(failure, "timeout") ||
            contains(failure, "Timeout")) {
            return "服务器没有及时回应";
        }
        if (contains(failure, "certificate") || contains(failure, "SSL")) {
            return "无法与服务器建立安全连接";
        }
        return "无法连接服务器";
    }
    if (failure.starts_with(HttpUtil::kStatus)) {
        return statusReason(step, failure);
    }
    if (failure.starts_with("the reply is longer than")) {
        return "服务器的回答太长";
    }
    return bodyReason(step, failure);
}

std::string FailureNotice::lead(Step step, std::string_view failure) {
    return fitted(std::string(titleOf(step)) + "：" + reasonOf(step, failure), kColumns);
}

std::string FailureNotice::detail(std::string_view failure) {
    // "The request failed" is what the lead says in Chinese; what follows is the news.
    const std::string_view failed = HttpUtil::kFailed;
    // A text that is nothing but the prefix is kept, as removing it would leave an empty detail.
    if (failure.starts_with(failed) && failure.size() > failed.size()) {
        failure.remove_prefix(failed.size());
    }
    return fitted(engine::PrintableText::oneLine(failure), kDetailColumns);
}

std::string FailureNotice::forPlayer(Step step, std::string_view failure) {
    std::string notice = lead(step, failure);
    const std::string more = detail(failure);
    if (!more.empty()) {
        notice += "\n" + more;
    }
    return notice;
}

size_t FailureNotice::columnsOf(std::string_view text) {
    size_t columns = 0;
    for (const char32_t point : engine::utf8::decode(text)) {
        columns += isWide(point) ? 2 : 1;
    }
    return columns;
}

std::string FailureNotice::fitted(std::string_view text, size_t columns) {
    if (columnsOf(text) <= columns) {
        return std::string(text);
    }
    // The mark takes one column, so a limit of 60 leaves 59. Thirty-one Chinese characters need
    // 62: 29 of them fill 58, the next would reach 60, and the result is 59 columns wide with the
    // mark. The test keeps the unsigned subtraction from wrapping.
    const size_t room = columns > columnsOf(kEllipsis) ? columns - columnsOf(kEllipsis) : 0;
    size_t used = 0;
    size_t end = 0;
    while (end < text.size()) {
        const size_t after = engine::utf8::next(text, end);
        const size_t width = columnsOf(text.substr(end, after - end));
        if (used + width > room) {
            break;
        }
        used += width;
        end = after;
    }
    std::string out(text.substr(0, end));
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out + kEllipsis;
}
