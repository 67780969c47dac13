/*
 * Turns JSON text into account records and checks what becomes of odd, missing and broken values.
 * In the table tests a case's text goes to expectFields, which builds the record, has fieldsOf
 * flatten it into printed values through the show overloads, and compares the result with the
 * case's own map. Text that cannot become a record has to raise RecordError, and that error must
 * not repeat a login token. The last tests cover LoginApplyResult and the checks that tell a
 * temporary username from a chosen one.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "account/LoginApplyResult.h"
#include "account/LoginResult.h"
#include "account/RecordError.h"
#include "account/SDKManager.h"
#include "account/UserMeResult.h"

namespace {

using kova::sdk::LoginApplyResult;
using kova::sdk::LoginResult;
using kova::sdk::MemberData;
using kova::sdk::OptionalText;
using kova::sdk::RecordError;
using kova::sdk::SDKManager;
using kova::sdk::UserMeResult;
using Fields = std::map<std::string, std::string>;

// ---- records flattened to "field = value" pairs, so that a case names only what it checks ----

std::string show(const OptionalText& text) {
    // Only present text gets quotes, so an empty string, or a string that spells null, cannot pass
    // for a missing value.
    return text ? "\"" + *text + "\"" : "null";
}
// Overloads are picked by the getter's exact type. A getter returning int would fit bool, double
// and uint32_t equally well and fail to compile, so a new type needs its own overload.
std::string show(bool value) {
    return value ? "true" : "false";
}
std::string show(double value) {
    // The shortest text that reads back as the same double has at most 24 characters, so it fits.
    // to_chars writes no terminator, hence the end pointer. Expected values must use its spelling:
    // 1e12 prints as 1e+12 and infinity as inf.
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
std::string show(uint32_t value) {
    return std::to_string(value);
}

void addMembers(Fields& fields, const std::string& prefix, const std::vector<MemberData>& list) {
    fields[prefix + ".size"] = std::to_string(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const MemberData& m = list[i];
        const std::string at = prefix + "[" + std::to_string(i) + "].";
        fields[at + "Id"] = show(m.Id());
        fields[at + "Type"] = show(m.Type());
        fields[at + "Name"] = show(m.Name());
        fields[at + "Username"] = show(m.Username());
        fields[at + "ProfilePicture"] = show(m.ProfilePicture());
        fields[at + "TeamSize"] = show(m.TeamSize());
        fields[at + "Balance"] = show(m.Balance());
        fields[at + "Language"] = show(m.Language());
        fields[at + "Active"] = show(m.Active());
    }
}

// Cases must use the names written here. A getter left out of this map is invisible to
// expectFields, even to its check of unnamed fields, so a new record field belongs here too.
Fields fieldsOf(const LoginResult& r) {
    const auto& u = r.User();
    const auto& s = u.MiningSession();
    Fields f{{"JWT", show(r.JWT())},
             {"User.Id", show(u.Id())},
             {"User.FBVerified", show(u.FBVerified())},
             {"User.AppleVerified", show(u.AppleVerified())},
             {"User.PhoneVerified", show(u.PhoneVerified())},
             {"User.Provider", show(u.Provider())},
             {"User.Role", show(u.Role())},
             {"User.Balance", show(u.Balance())},
             {"User.Confirmed", show(u.Confirmed())},
             {"User.Blocked", show(u.Blocked())},
             {"User.CreatedAt", show(u.CreatedAt())},
             {"User.UpdatedAt", show(u.UpdatedAt())},
             {"User.Username", show(u.Username())},
             {"User.ProviderId", show(u.ProviderId())},
             {"User.Name", show(u.Name())},
             {"User.NotificationId", show(u.NotificationId())},
             {"User.Country", show(u.Country())},
             {"Mining.StartTime", show(s.StartTime())},
             {"Mining.EndTime", show(s.EndTime())},
             {"Mining.Rate", show(s.Rate())},
             {"Mining.BaseRate", show(s.BaseRate())},
             {"Mining.Pending", show(s.Pending())},
             {"Mining.ReferralRate", show(s.ReferralRate())}};
    addMembers(f, "User.Members", u.Members());
    return f;
}

// Both overloads have to stand before the expectFields template: the records come from kova::sdk,
// so argument-dependent lookup would not find an overload declared later in this unnamed
// namespace.
Fields fieldsOf(const UserMeResult& r) {
    const auto& s = r.SessionData();
    Fields f{{"Id", show(r.Id())},
             {"Name", show(r.Name())},
             {"UserName", show(r.UserName())},
             {"ProviderId", show(r.ProviderId())},
             {"FBVerified", show(r.FBVerified())},
             {"PhoneVerified", show(r.PhoneVerified())},
             {"AppleVerified", show(r.AppleVerified())},
             {"Session.StartTime", show(s.StartTime())},
             {"Session.EndTime", show(s.EndTime())},
             {"Session.Rate", show(s.Rate())},
             {"Session.BaseRate", show(s.BaseRate())},
             {"Session.Pending", show(s.Pending())},
             {"Session.ReferralRate", show(s.ReferralRate())},
             {"Provider", show(r.Provider())},
             {"Balance", show(r.Balance())},
             {"Confirmed", show(r.Confirmed())},
             {"NotificationId", show(r.NotificationId())},
             {"Language", show(r.Language())},
             {"Platform", show(r.Platform())},
             {"Country", show(r.Country())}};
    addMembers(f, "Members", r.Members());
    return f;
}

/// Every field of the record that the case names has the case's value; with `allOthers`
/// every field it does not name holds its default.
template <class Record>
void expectFields(const char* json, const Fields& expected, bool allOthers = false) {
    SCOPED_TRACE(json);
    Fields actual;
    try {
        actual = fieldsOf(Record(json));
    } catch (const RecordError& error) {
        // FAIL() returns from this function only, so a refused text ends its own case and the
        // caller's loop goes on.
        FAIL() << "refused: " << error.what();
    }
    for (const auto& [name, value] : expected) {
        // Checked before the lookup, because operator[] would insert an empty value for a
        // misspelled name and report it as a wrong value.
        ASSERT_TRUE(actual.contains(name)) << name;
        EXPECT_EQ(actual[name], value) << name;
    }
    if (!allOthers) {
        return;
    }
    for (const auto& [name, value] : actual) {
        if (expected.contains(name)) {
            continue;
        }
        // Text holding 0 prints with quotes, so the bare 0 matches only numbers and list sizes. An
        // empty string is no default: a row that expects one must name it, as the row with the
        // empty jwt does.
        const bool isDefault = value == "null" || value == "false" || value == "0";
        EXPECT_TRUE(isDefault) << name << " = " << value;
    }
}

// A missing user, an array as user and an array as the whole reply all leave the user at its
// defaults. The token is stricter than other text: 12345 as jwt gives null, while 86 as providerId
// gives the text 86. An object as country gives empty text, and updatedAt keeps a string that is
// no date.
TEST(LoginResultTest, ReadsEveryFieldWithItsConversion) {
    const struct {
        const char* json;
        Fields expected;
        bool allOthersDefault;
    } cases[] = {
        {R"({"jwt":"T","user":{"_id":"u1","username":"temp-8"}})",
         {{"JWT", "\"T\""},
          {"User.Id", "\"u1\""},
          {"User.Username", "\"temp-8\""},
          {"User.Members.size", "0"}},
         true},
        {R"({"jwt":"T"})", {{"JWT", "\"T\""}, {"User.Members.size", "0"}}, true},
        {R"({"jwt":"T","user":[1,2]})", {{"JWT", "\"T\""}, {"User.Members.size", "0"}}, true},
        {R"([{"jwt":"T"}])", {{"User.Members.size", "0"}}, true},
        // A token is a JSON string; any other value is no token, not its text reading.
        {R"({"jwt":12345})", {{"User.Members.size", "0"}}, true},
        {R"({"jwt":true})", {{"User.Members.size", "0"}}, true},
        {R"({"jwt":{"t":"T"}})", {{"User.Members.size", "0"}}, true},
        {R"({"jwt":["T"]})", {{"User.Members.size", "0"}}, true},
        {R"({"jwt":""})", {{"JWT", "\"\""}, {"User.Members.size", "0"}}, true},
        // Keys match exactly, letter case included.
        {R"({"JWT":"x","User":{"_id":"u"},"user":{"Username":"y","ID":"z"}})",
         {{"User.Members.size", "0"}},
         true},
        {R"({"user":{"fbVerified":true,"appleVerified":"TRUE","phoneVerified":"fAlSe",
             "confirmed":"yes","blocked":0,"provider":"phone","role":"user",
             "createdAt":"2024-01-02T03:04:05.000Z","updatedAt":"yesterday",
             "providerId":86,"name":"","notificationId":null,"country":{}}})",
         {{"User.FBVerified", "true"},
          {"User.AppleVerified", "true"},
          {"User.PhoneVerified", "false"},
          {"User.Confirmed", "true"},
          {"User.Blocked", "true"},
          {"User.Provider", "\"phone\""},
          {"User.Role", "\"user\""},
          {"User.CreatedAt", "\"2024-01-02T03:04:05.000Z\""},
          {"User.UpdatedAt", "\"yesterday\""},
          {"User.ProviderId", "\"86\""},
          {"User.Name", "\"\""},
          {"User.NotificationId", "null"},
          {"User.Country", "\"\""}},
         false},
        {R"({"user":{"miningSession":{"startTime":"s","endTime":7,"rate":1.5,"baseRate":"2",
             "pending":" -3e1 ","referralRate":"x"}}})",
         {{"Mining.StartTime", "\"s\""},
          {"Mining.EndTime", "\"7\""},
          {"Mining.Rate", "1.5"},
          {"Mining.BaseRate", "2"},
          {"Mining.Pending", "-30"},
          {"Mining.ReferralRate", "0"}},
         false},
        {R"({"user":{"miningSession":null}})", {{"Mining.StartTime", "null"}}, true},
        {R"({"user":{"miningSession":"running"}})", {{"Mining.Rate", "0"}}, true},
        {R"({"user":{"miningSession":[{"rate":5}]}})", {{"Mining.Rate", "0"}}, true},
        {R"({"user":{"members":[{"id":"a","teamSize":3.9},{"id":"b","teamSize":-2},
             {"id":"c","teamSize":"7","active":"true","balance":"12.5","name":"N",
              "type":"t","username":"u","profilePicture":"p","language":"zh"}]}})",
         {{"User.Members.size", "3"},
          {"User.Members[0].Id", "\"a\""},
          {"User.Members[0].TeamSize", "3"},
          {"User.Members[1].Id", "\"b\""},
          {"User.Members[1].TeamSize", "0"},
          {"User.Members[2].Id", "\"c\""},
          {"User.Members[2].TeamSize", "7"},
          {"User.Members[2].Active", "true"},
          {"User.Members[2].Balance", "12.5"},
          {"User.Members[2].Name", "\"N\""},
          {"User.Members[2].Type", "\"t\""},
          {"User.Members[2].Username", "\"u\""},
          {"User.Members[2].ProfilePicture", "\"p\""},
          {"User.Members[2].Language", "\"zh\""}},
         false},
        {R"({"user":{"members":[]}})", {{"User.Members.size", "0"}}, true},
        {R"({"user":{"members":[[1],{}]}})",
         {{"User.Members.size", "2"}, {"User.Members[0].Id", "null"}},
         false},
    };
    // Readings that may surprise: blocked 0 and confirmed "yes" are both true, teamSize 3.9 is cut
    // to 3 and -2 becomes 0. A member given as the array [1] is accepted with a null Id, so that
    // list has size 2.
    for (const auto& c : cases) {
        expectFields<LoginResult>(c.json, c.expected, c.allOthersDefault);
    }
}

TEST(LoginResultTest, ConvertsValuesToTextNumbersAndBooleans) {
    // One member, read through each conversion in turn.
    const struct {
        const char* value;
        // Numbers are printed anew and lose their spelling: 1e12 gives 1000000000000. Booleans
        // give True and False with a capital. Objects and arrays give empty text, which differs
        // from the null of a JSON null.
        const char* asText;      // "_id"
        // A string must be a number from end to end, apart from blanks around it and a leading
        // plus: " +8 " is 8, but "1,5", "0x10" and "1e" are 0. The word "inf" is 0, while "1e999"
        // overflows to infinity.
        const char* asNumber;    // "balance"
        // Zero is true. False comes from an empty string, the word false in either letter case,
        // JSON false or null, and an object or array.
        const char* asBoolean;   // "confirmed"
        // The asNumber value without its fraction, held between 0 and 4294967295: 12.5 gives 12,
        // -7 gives 0 and infinity gives 4294967295.
        const char* asUnsigned;  // a member's "teamSize"
    } cases[] = {
        {R"("abc")", "\"abc\"", "0", "true", "0"},
        {R"("")", "\"\"", "0", "false", "0"},
        {R"(42)", "\"42\"", "42", "true", "42"},
        {R"(-7)", "\"-7\"", "-7", "true", "0"},
        {R"(12.5)", "\"12.5\"", "12.5", "true", "12"},
        {R"(0)", "\"0\"", "0", "true", "0"},
        {R"(1e12)", "\"1000000000000\"", "1e+12", "true", "4294967295"},
        {R"(2.5e-7)", "\"2.5e-07\"", "2.5e-07", "true", "0"},
        {R"(true)", "\"True\"", "0", "true", "0"},
        {R"(false)", "\"False\"", "0", "false", "0"},
        {R"(null)", "null", "0", "false", "0"},
        {R"({})", "\"\"", "0", "false", "0"},
        {R"([1])", "\"\"", "0", "false", "0"},
        {R"("TRUE")", "\"TRUE\"", "0", "true", "0"},
        {R"("False")", "\"False\"", "0", "false", "0"},
        {R"("12.5")", "\"12.5\"", "12.5", "true", "12"},
        {R"(" +8 ")", "\" +8 \"", "8", "true", "8"},
        {R"("-1.5E2")", "\"-1.5E2\"", "-150", "true", "0"},
        {R"(".5")", "\".5\"", "0.5", "true", "0"},
        {R"("4294967296")", "\"4294967296\"", "4294967296", "true", "4294967295"},
        {R"("1e999")", "\"1e999\"", "inf", "true", "4294967295"},
        {R"("1,5")", "\"1,5\"", "0", "true", "0"},
        {R"("0x10")", "\"0x10\"", "0", "true", "0"},
        {R"("inf")", "\"inf\"", "0", "true", "0"},
        {R"("NaN")", "\"NaN\"", "0", "true", "0"},
        {R"("1e")", "\"1e\"", "0", "true", "0"},
        {R"("\u4e2d")", "\"\u4e2d\"", "0", "true", "0"},
    };
    for (const auto& c : cases) {
        const std::string v = c.value;
        const std::string json = R"({"user":{"_id":)" + v + R"(,"balance":)" + v +
                                 R"(,"confirmed":)" + v + R"(,"members":[{"teamSize":)" + v +
                                 "}]}}";
        // The check of unnamed fields stays off, since User.Members.size is 1 here and would fail
        // each row.
        expectFields<LoginResult>(json.c_str(), {{"User.Id", c.asText},
                                                 {"User.Balance", c.asNumber},
                                                 {"User.Confirmed", c.asBoolean},
                                                 {"User.Members[0].TeamSize", c.asUnsigned}});
    }
}

// The keys differ from a login's: the id comes from id instead of _id, and the session times from
// start and end, so the row's _id and startTime values must not turn up. Both {} and [] read as an
// empty record, and a null session keeps its defaults.
TEST(UserMeResultTest, ReadsEveryFieldWithItsConversion) {
    const struct {
        const char* json;
        Fields expected;
        bool allOthersDefault;
    } cases[] = {
        {"{}", {{"Members.size", "0"}}, true},
        {"[]", {{"Members.size", "0"}}, true},
        {R"({"session":null,"members":[]})", {{"Members.size", "0"}}, true},
        {R"({"id":"u1","_id":"x","name":"Ann","username":"ann","providerId":"86138",
             "fbVerified":"true","phoneVerified":true,"appleVerified":"no","provider":"phone",
             "balance":"0.25","confirmed":1,"notificationId":"n","language":"zh-CN",
             "platform":"android","country":"CN",
             "session":{"start":"s","end":"e","startTime":"x","rate":"2","baseRate":0.5,
                        "pending":1,"referralRate":"0.1"},
             "members":[{"username":"m"}]})",
         {{"Id", "\"u1\""},
          {"Name", "\"Ann\""},
          {"UserName", "\"ann\""},
          {"ProviderId", "\"86138\""},
          {"FBVerified", "true"},
          {"PhoneVerified", "true"},
          {"AppleVerified", "true"},
          {"Provider", "\"phone\""},
          {"Balance", "0.25"},
          {"Confirmed", "true"},
          {"NotificationId", "\"n\""},
          {"Language", "\"zh-CN\""},
          {"Platform", "\"android\""},
          {"Country", "\"CN\""},
          {"Session.StartTime", "\"s\""},
          {"Session.EndTime", "\"e\""},
          {"Session.Rate", "2"},
          {"Session.BaseRate", "0.5"},
          {"Session.Pending", "1"},
          {"Session.ReferralRate", "0.1"},
          {"Members.size", "1"},
          {"Members[0].Username", "\"m\""}},
         true},
    };
    for (const auto& c : cases) {
        expectFields<UserMeResult>(c.json, c.expected, c.allOthersDefault);
    }
}

// Valid JSON is not enough: a bare string, number, boolean or null is refused, and so is text
// after the closing bracket. The number 1e400 exceeds a double and refuses the reply, whereas the
// string "1e999" in a number field reads as infinity.
TEST(AccountRecordsTest, UnreadableRepliesProduceNoRecord) {
    // Texts that neither answer reads.
    const char* neither[] = {
        "",
        "   ",
        "the server answered with status 500 (Internal Server Error)",
        R"("jwt")",
        "42",
        "true",
        "null",
        R"({"jwt":"a})",
        "{}}",
        "[[]]]",
        R"({"balance":1e400})",
    };
    for (const char* text : neither) {
        // The braces matter: LoginResult(text) as a statement would declare a variable named text
        // instead of building a record.
        EXPECT_THROW(LoginResult{text}, RecordError) << text;
        EXPECT_THROW(UserMeResult{text}, RecordError) << text;
    }
    // A "members" entry that is present must be an array of objects or arrays.
    const char* badMembers[] = {
        R"({"members":null})",    R"({"members":{}})",      R"({"members":"a,b"})",
        R"({"members":[null]})",  R"({"members":["ann"]})", R"({"members":[{},7]})",
        R"({"members":[false]})",
    };
    // A missing members key reads as an empty list, but null in its place is refused. One bad
    // entry refuses the whole record even after a good one, as in [{},7].
    for (const char* text : badMembers) {
        EXPECT_THROW(UserMeResult{text}, RecordError) << text;
        const std::string login = std::string(R"({"user":)") + text + "}";
        EXPECT_THROW(LoginResult{login}, RecordError) << login;
    }
    // A login answer's user must be an object or array, and its members are checked too.
    const char* badLogins[] = {
        R"({"user":null})",
        R"({"user":"ann"})",
        R"({"user":5})",
        R"({"user":false})",
    };
    // A missing user is accepted, a null one is not. miningSession is looser: null or a string
    // there leaves the session at its defaults.
    for (const char* text : badLogins) {
        EXPECT_THROW(LoginResult{text}, RecordError) << text;
    }
}

TEST(AccountRecordsTest, AnUnreadableReplyNeverQuotesItsTokenInTheError) {
    try {
        // A raw control character is not allowed inside a JSON string. It stands after the token,
        // so the parser has already gone through the token when it fails.
        LoginResult(std::string(R"({"jwt":"secret-token-value)") + '\x01' + "\"}");
        FAIL() << "read a broken reply";
    } catch (const RecordError& error) {
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
    }
}

TEST(LoginApplyResultTest, MapsMembersByNameAndRefusesAnythingButAnObject) {
    // The number 0 is kept as the text 0, and the unknown member x is ignored.
    const LoginApplyResult sent =
        LoginApplyResult::FromJson(R"({"code":0,"message":"sms is sent","requestId":"r1","x":1})");
    EXPECT_EQ(sent.code, "0");
    EXPECT_EQ(sent.message, "sms is sent");
    EXPECT_EQ(sent.requestId, "r1");
    const LoginApplyResult empty = LoginApplyResult::FromJson("{}");
    EXPECT_FALSE(empty.code || empty.message || empty.requestId);
    for (const char* text : {"[]", R"(["sms is sent"])", R"("sms is sent")", "sms is sent", ""}) {
        EXPECT_THROW(LoginApplyResult::FromJson(text), RecordError) << text;
    }
}

// The prefix must be lower case and at the very start: "temp-" alone is enough, while "temp"
// without the hyphen counts as chosen, and so does an empty name.
TEST(AccountChecksTest, TempNamesAreNotChosenNames) {
    const struct {
        const char* name;
        bool legitimate;
    } cases[] = {
        {"temp-8", false},   {"temp-", false}, {"TEMP-8", true}, {"Temp-8", true},
        {"my temp-8", true}, {"temp", true},   {"", true},       {" temp-8", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SDKManager::CheckUserNameLegitimate(c.name), c.legitimate) << c.name;
        // The name goes into the JSON unescaped, so a new row must not hold a quote or a
        // backslash.
        const std::string login = std::string(R"({"user":{"username":")") + c.name + "\"}}";
        EXPECT_EQ(SDKManager::CheckUserIsOkByLoginData(LoginResult(login)), c.legitimate) << c.name;
    }
    // LoginResult reads replies without a username and leaves it null, so the exception comes from
    // the check. A missing name is an error there, whereas an empty one passes.
    for (const char* nameless : {R"({"user":{}})", R"({"user":{"username":null}})", "{}"}) {
        EXPECT_THROW(SDKManager::CheckUserIsOkByLoginData(LoginResult(nameless)), RecordError)
            << nameless;
    }
}

}  // namespace
