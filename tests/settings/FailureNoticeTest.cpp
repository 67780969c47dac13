// What the registration panel tells the player when the account service fails: the step and
// the reason in Chinese, the client's failure text below, each line fitting the panel and
// printable whatever the service sent.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "settings/FailureNotice.h"
#include "settings/RegistrationWorld.h"

namespace {

using account_service::Fault;
using Step = FailureNotice::Step;

// A count of zero or less gives an empty string. The text is repeated whole, so multi-byte
// characters stay intact.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Empty text gives no lines at all, and a newline at the very end adds no empty one. Callers check
// for an empty result before they read the first line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// Every line fits the message line, and nothing in it can move a terminal's cursor or break
/// the text.
void expectFitsAndPrintable(const std::string& notice, const std::string& name) {
    for (const std::string& line : linesOf(notice)) {
        // The limit is in display columns, not bytes: a Chinese character takes three bytes in
        // UTF-8 but two columns.
        EXPECT_LE(FailureNotice::columnsOf(line), FailureNotice::kColumns) << name << ": " << line;
        for (const char c : line) {
            // The cast matters where char is signed: the first byte of 验 is 0xE9, which would read
            // as -23 and wrongly count as a control character. Newlines between lines are not seen
            // here, since linesOf has already split on them.
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << name << ": " << line;
        }
    }
}

TEST(FailureNoticeTest, SaysWhatWentWrongInChineseAndFitsTheLine) {
    // The first line joins the failed step to a reason read from the failure text: a transport
    // error, an HTTP status, or the body of an answer. The step also affects the reason. Readable
    // JSON without a token means no usable credential at Login, but at CodeRequest it means that
    // the server did not agree.
    const struct {
        const char* name;
        Step step;
        std::string failure;
        std::string first;
    } cases[] = {
        {"time-out", Step::CodeRequest,
         "the request failed: Operation timed out after 15000 milliseconds with 0 bytes received",
         "验证码发送失败：服务器没有及时回应"},
        {"TLS time-out", Step::CodeRequest, "the request failed: SSL connection timeout",
         "验证码发送失败：服务器没有及时回应"},
        {"no connection", Step::Login, "the request failed: Failed to connect to 127.0.0.1 port 1",
         "登录失败：无法连接服务器"},
        {"untrusted", Step::Login,
         "the request failed: SSL certificate problem: unable to get local issuer certificate",
         "登录失败：无法与服务器建立安全连接"},
        {"redirect", Step::Login, "the server answered with status 302 (Found)",
         "登录失败：服务器要求转到别的地址（302）"},
        {"wrong code", Step::Login, "the server answered with status 401 (Unauthorized)",
         "登录失败：验证码不对或已失效（401）"},
        {"server error", Step::CodeRequest,
         "the server answered with status 500 (Internal Server Error)",
         "验证码发送失败：服务器出错（500）"},
        {"malformed JSON", Step::Login, R"({"user": {"username": "temp-1")",
         "登录失败：服务器的回答无法读取"},
        {"no token", Step::Login, R"({"user":{"username":"ann"}})",
         "登录失败：服务器的回答中没有可用的登录凭据"},
        {"refused code", Step::CodeRequest, R"({"message":"try later"})",
         "验证码发送失败：服务器没有答应"},
        {"empty", Step::Login, "", "登录失败：服务器的回答是空的"},
        {"not sent", Step::SetName, "the request was not sent: no HTTP session could be made",
         "名字设置失败：请求无法发出"},
        {"control bytes", Step::Login, "a\nb\x1b[31m\x07\xff", "登录失败：服务器的回答无法读取"},
        {"long JSON without blanks", Step::Login, "{\"error\":\"" + std::string(300, 'x') + "\"}",
         "登录失败：服务器的回答中没有可用的登录凭据"},
        {"long Chinese", Step::CodeRequest, repeat("服务繁忙", 30),
         "验证码发送失败：服务器的回答无法读取"},
    };
    for (const auto& c : cases) {
        const std::string notice = FailureNotice::forPlayer(c.step, c.failure);
        const std::vector<std::string> lines = linesOf(notice);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines[0], c.first) << c.name;
        // One line for the step and reason, and at most one more for the detail, whatever the
        // length of the failure text.
        EXPECT_LE(lines.size(), 2u) << c.name;
        expectFitsAndPrintable(notice, c.name);
    }
}

TEST(FailureNoticeTest, ShortensAtACharacterWithAnEllipsis) {
    // The ellipsis takes one column of the limit. With 6 columns, 验证 uses 4 and the ellipsis 1; a
    // third character would make 7, so the result stops at 5. In "ab 验证" with 5 columns only "ab "
    // fits before the ellipsis, and the blank left at the cut is dropped.
    const struct {
        std::string text;
        size_t columns;
        std::string fitted;
    } cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcde…"},
        {"验证码发送失败", 6, "验证…"},
        {"ab 验证", 5, "ab…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureNotice::fitted(c.text, c.columns), c.fitted) << c.text;
    }
}

TEST(FailureNoticeTest, TheDetailIsShortAndLeavesOutWhatTheLeadSays) {
    // The detail drops the prefix "the request failed: " but keeps the start of a status message,
    // and turns a newline into a blank. Both long cases are cut after 39 characters, which with
    // the ellipsis makes 40 columns.
    const struct {
        std::string failure;
        std::string detail;
    } cases[] = {
        {"the request failed: Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect "
         "to server",
         "Failed to connect to 127.0.0.1 port 1 a…"},
        {"the server answered with status 401 (Unauthorized)",
         "the server answered with status 401 (Un…"},
        {R"({"message":"try later"})", R"({"message":"try later"})"},
        {"one\ntwo", "one two"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string detail = FailureNotice::detail(c.failure);
        EXPECT_EQ(detail, c.detail) << c.failure;
        EXPECT_LE(FailureNotice::columnsOf(detail), FailureNotice::kDetailColumns) << c.failure;
    }
}

using ShownFailureTest = RegistrationWorld;

TEST_F(ShownFailureTest, WhatTheServiceSaysReachesThePanelAsAFittingPrintableNotice) {
    // The first case cannot be read because JSON does not allow raw control characters inside a
    // string, and the third because its 400 opening brackets are not closed. Both therefore get
    // the same first line, while the second parses and fails only for lack of a token.
    const struct {
        const char* name;
        Fault fault;
        const char* first;
    } cases[] = {
        {"control bytes and invalid UTF-8",
         {200, "{\"message\":\"one\ntwo\x1b[31mthree\x07\xff\"}"},
         "登录失败：服务器的回答无法读取"},
        {"no token",
         {200, R"({"user":{"username":"ann"}})", "application/json"},
         "登录失败：服务器的回答中没有可用的登录凭据"},
        {"malformed JSON",
         {200, "{\"user\": " + std::string(400, '[')},
         "登录失败：服务器的回答无法读取"},
        {"redirect", {302, ""}, "登录失败：服务器要求转到别的地址（302）"},
    };
    for (const auto& c : cases) {
        // The fault has to be in place before the click, because the click is what sends the login
        // request to this path.
        service.setFault("/v1/auth/phone/callback", c.fault);
        fill("region/CodeInputField", "123456");
        clickAndWait("bg/Login/region/CodeButton");
        // Reads the text from the panel itself, so the check covers the whole way from the
        // service's answer to what the player sees.
        const std::vector<std::string> lines = linesOf(message());
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines[0], c.first) << c.name;
        expectFitsAndPrintable(message(), c.name);
        // The log is held to the same standard as the panel: a raw newline would split one entry
        // into two, and an escape or bell byte would act on the terminal that shows it.
        for (const std::string& line : log.texts()) {
            EXPECT_EQ(line.find_first_of("\n\x1b\x07"), std::string::npos)
                << c.name << ": " << line;
        }
    }
}

}  // namespace
