#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/JwtBlanker.h"

namespace {

using kova::sdk::JwtBlanker;

TEST(JwtBlankerTest, BlanksTheValueOfEveryJwtMemberAndNothingElse) {
    const struct {
        std::string reply;
        std::string blanked;
    } cases[] = {
        {R"({"jwt":"abc.def","user":{"username":"ann"}})",
         R"({"jwt":"","user":{"username":"ann"}})"},
        {R"({ "jwt" : "a\"b\\" , "x":1})", R"({ "jwt" : "" , "x":1})"},
        {R"({"data":{"jwt":"deep"},"list":[{"jwt":"deeper"}]})",
         R"({"data":{"jwt":""},"list":[{"jwt":""}]})"},
        {R"({"jwt":12345,"n":1})", R"({"jwt":"","n":1})"},
        {R"({"jwt":{"token":"x","parts":["a","}"]},"n":1})", R"({"jwt":"","n":1})"},
        {R"({"j\u0077t":"escaped"})", R"({"j\u0077t":""})"},
        // A cut-off reply is blanked to its end.
        {R"({"jwt":"abc)", R"({"jwt":"")"},
        {R"({"jwt":)", R"({"jwt":"")"},
        // The word as a value is left alone.
        {R"({"name":"jwt","x":"jwt"})", R"({"name":"jwt","x":"jwt"})"},
        {"the server answered with status 500 (Internal Server Error)",
         "the server answered with status 500 (Internal Server Error)"},
        {"", ""},
        {R"(""")", R"(""")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JwtBlanker::blank(c.reply), c.blanked) << c.reply;
    }
}

// A reply may carry its token under another key, or repeat it in other members: before, only
// the "jwt" member was blanked and a login reply's copies reached the log.
TEST(JwtBlankerTest, BlanksEveryKeyNamingATokenAndEveryRepeatOfItsValue) {
    const struct {
        std::string reply;
        std::string blanked;
    } cases[] = {
        {R"({"JWT":"kept","jwtExpiry":"soon"})", R"({"JWT":"","jwtExpiry":""})"},
        {R"({"token":"t","access_token":{"v":1},"refreshToken":7})",
         R"({"token":"","access_token":"","refreshToken":""})"},
        {R"({"headers":{"Authorization":"Bearer abc"}})", R"({"headers":{"Authorization":""}})"},
        {R"({"\u0054oken":"escaped"})", R"({"\u0054oken":""})"},
        {R"({"jwt":"kv1.0123abcd","user":{"id":"kv1.0123abcd"},"note":"issued kv1.0123abcd"})",
         R"({"jwt":"","user":{"id":""},"note":"issued "})"},
        {R"({"echo":"kv1.0123abcd", "data":{"session_token":"kv1.0123abcd"}})",
         R"({"echo":"", "data":{"session_token":""}})"},
        // A removed copy that joins its sides into a new key naming a token: that one too.
        {R"({"jwt":"XXXXXXXX","tokXXXXXXXXen":"YYYYYYYY","a":"YYYYYYYY"})",
         R"({"jwt":"","token":"","a":""})"},
        // A short value under such a key is blanked there, but not taken for a token elsewhere.
        {R"({"tokens":"3","score":3})", R"({"tokens":"","score":3})"},
        // Words that only name a token as values, and other keys, stay.
        {R"({"type":"token","tokenless":false})", R"({"type":"token","tokenless":""})"},
        {R"({"name":"Ann","message":"sms is sent"})", R"({"name":"Ann","message":"sms is sent"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JwtBlanker::blank(c.reply), c.blanked) << c.reply;
        EXPECT_EQ(JwtBlanker::blank(c.blanked), c.blanked) << "blanked twice: " << c.reply;
    }
    const std::vector<std::string> known = {"kv1.aaaa", "kv1.bbbb"};
    EXPECT_EQ(
        JwtBlanker::blank("the server answered with status 401 (kv1.bbbb for kv1.aaaa)", known),
        "the server answered with status 401 ( for )");
}

TEST(JwtBlankerTest, RemovesAKnownTokenWhereverItAppears) {
    EXPECT_EQ(JwtBlanker::blank(R"({"echo":"Bearer tok-1","jwt":"tok-1"})", "tok-1"),
              R"({"echo":"Bearer ","jwt":""})");
    // Removing one occurrence must not leave another one formed by its two sides.
    EXPECT_EQ(JwtBlanker::blank("abab", "ab").find("ab"), std::string::npos);
    EXPECT_EQ(JwtBlanker::blank("aabb", "ab").find("ab"), std::string::npos);
    EXPECT_EQ(JwtBlanker::blank("plain text", ""), "plain text");
}

}  // namespace
