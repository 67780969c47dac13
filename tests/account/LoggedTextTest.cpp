// Text from outside on its way to the log: one printable line, no token, no whole phone
// number.

#include <gtest/gtest.h>

#include <string>

#include "AccountServiceFixture.h"
#include "account/LoggedText.h"
#include "account/SDKManager.h"

namespace {

using account_service::Fault;
using kova::sdk::LoggedText;
using kova::sdk::SDKManager;

// Each row's name is printed on a mismatch. A break pair such as "\r\n" becomes one space, while
// other control bytes and invalid UTF-8 bytes become visible \xNN text. Masking needs at least
// eleven digits and keeps the last four, so the 13 digits of 8613800138000 turn into nine stars
// and 8000, and the ten digits of 1234567890 stay.
TEST(LoggedTextTest, MakesOutsideTextOneSafeLine) {
    const struct {
        const char* name;
        std::string text;
        std::string logged;
    } cases[] = {
        {"line breaks", "a\nb\r\nc", "a b c"},
        {"ANSI colour and a bell", "\x1b[31mred\x07", "\\x1B[31mred\\x07"},
        {"invalid UTF-8", "ok \xff\xfe", "ok \\xFF\\xFE"},
        {"Chinese stays", "验证码错误", "验证码错误"},
        {"token blanked", R"({"jwt":"secret","x":1})", R"({"jwt":"","x":1})"},
        {"provider id keeps four digits", R"({"providerId":"8613800138000"})",
         R"({"providerId":"*********8000"})"},
        {"numeric phone member", R"({"phone": 13800138000})", R"({"phone": *******8000})"},
        {"a phone number in free text", "no user for 13800138000.", "no user for *******8000."},
        {"short numbers stay", R"({"code":86,"id":"1234567890"})",
         R"({"code":86,"id":"1234567890"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoggedText::of(c.text), c.logged) << c.name;
    }
    // The second argument is a token the caller already knows. It is cut out where it stands, so
    // the spaces on both sides remain and the result holds two in a row.
    EXPECT_EQ(LoggedText::of("token abc in text", "abc"), "token  in text");
    EXPECT_EQ(LoggedText::maskedNumber("13800138000"), "*******8000");
    // With four digits or fewer to keep, nothing is left to mask, so "800" comes back whole.
    EXPECT_EQ(LoggedText::maskedNumber("800"), "800");
}

// A phone number written in groups is one number: before, only an unbroken run of eleven
// digits was masked, and "138 0013 8000" reached the log whole.
TEST(LoggedTextTest, MasksAPhoneNumberWrittenInGroups) {
    // Digits are counted across the groups and the separators are kept. In "+86 138 0013 8000" the
    // 13 digits give 2 + 3 + 4 stars before the last four. The group separators bridged here go up
    // to " - ", while four spaces, a dot or a slash end the number. The timestamp stays because
    // its colon stops the count at ten digits.
    const struct {
        std::string text;
        std::string logged;
    } cases[] = {
        {"no user for 138 0013 8000.", "no user for *** **** 8000."},
        {"no user for 138-0013-8000", "no user for ***-****-8000"},
        {"+86 138 0013 8000", "+** *** **** 8000"},
        {"138 - 0013 - 8000", "*** - **** - 8000"},
        {"138\n0013\t8000", "*** **** 8000"},
        {"1 3 8 0 0 1 3 8 0 0 0", "* * * * * * * 8 0 0 0"},
        // Fewer than eleven digits together, or groups kept apart by other marks, stay.
        {"2027-01-03 21:33:11", "2027-01-03 21:33:11"},
        {"code 86, number 1380013", "code 86, number 1380013"},
        {"138.0013/8000", "138.0013/8000"},
        {"138    0013 8000", "138    0013 8000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoggedText::of(c.text), c.logged) << c.text;
    }
}

class LoggedRepliesTest : public account_testing::AccountServiceTest {};

TEST_F(LoggedRepliesTest, ALoginReplyIsLoggedAsOneLineWithoutThePhoneNumber) {
    const struct {
        const char* name;
        std::optional<Fault> fault;
    } cases[] = {
        {"the service's own answer", std::nullopt},
        {"control bytes in the reply",
         Fault{200,
               "{\"message\":\"line one\nline "
               "two\x1b[2J\x07\xff\",\"providerId\":\"8613800138000\"}"}},
        {"plain text over lines", Fault{200, "bad\ngateway\n13800138000"}},
    };
    for (const auto& c : cases) {
        // The fault covers the login path alone, so the code request below is still answered by
        // the service and a code is printed for the login to use.
        service.setFault("/v1/auth/phone/callback", c.fault);
        SDKManager::LoginApply("86", "13800138000", nullptr);
        account_testing::settle();
        // Drops what the code request may have logged, so the checks below see the login's lines.
        log.clear();
        SDKManager::OnLogin("86", "13800138000", printedCode("13800138000"), nullptr);
        account_testing::settle();
        // Without this, an empty log would pass the loop below without checking anything.
        ASSERT_FALSE(log.lines().empty()) << c.name;
        for (const std::string& line : log.texts()) {
            EXPECT_EQ(line.find_first_of("\n\r\x1b\x07"), std::string::npos)
                << c.name << ": " << line;
            EXPECT_EQ(line.find('\xff'), std::string::npos) << c.name << ": " << line;
            EXPECT_EQ(line.find("13800138000"), std::string::npos) << c.name << ": " << line;
        }
    }
    service.setFault("/v1/auth/phone/callback", std::nullopt);
    // The log was last cleared in the third case, so this looks at the reply that held the bare
    // number.
    EXPECT_TRUE(log.contains("8000")) << "the last four digits may stay";
}

}  // namespace
