// Reading the SMS code off the account service's output.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/SmsCodeVerb.h"

namespace {

// Whole output texts go straight to lastCode, and script lines are parsed but never run, so
// neither test starts a service or a game.
TEST(SmsCodeVerbTest, TheLastPrintedCodeIsTheOneTyped) {
    struct Case {
        const char* name;
        const char* output;
        // Empty optional when no line carries a complete code, as with the line cut short after
        // its colon.
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"one code",
         "certificate: /tmp/c/cert.pem\nlistening on https://127.0.0.1:8443\n"
         "SMS code for 86 13800138000: 482913\n",
         "482913"},
        {"a newer code replaces an older one",
         "SMS code for 86 13800138000: 111111\nSMS code for 86 13800138000: 222222\n", "222222"},
        {"no code yet", "listening on https://127.0.0.1:8443\n", std::nullopt},
        {"a line cut short", "SMS code for 86 13800138000: ", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SmsCodeVerb::lastCode(c.output), c.code) << c.name;
    }
}

TEST(SmsCodeVerbTest, AScriptLineWithoutFileAndFieldIsRefusedWhenRead) {
    const engine::InputScript::Verbs verbs{SmsCodeVerb::make()};
    // The first line lacks both arguments; the second has the file but no field.
    for (const char* line : {"1 smscode", "1 smscode /tmp/out"}) {
        EXPECT_FALSE(engine::InputScript::parse(line, "test", verbs).ok()) << line;
    }
    // With both arguments the same verb parses, so the refusals above come from what is missing,
    // not from an unknown verb.
    EXPECT_TRUE(
        engine::InputScript::parse("1 smscode /tmp/out UIRoot/Page/Field", "test", verbs).ok());
}

}  // namespace
