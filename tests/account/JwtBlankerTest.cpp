#include <gtest/gtest.h>

#include <string>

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
        // The word as a value, a longer key, or a key in other letters is left alone.
        {R"({"name":"jwt","x":"jwt"})", R"({"name":"jwt","x":"jwt"})"},
        {R"({"jwtExpiry":"soon","JWT":"kept"})", R"({"jwtExpiry":"soon","JWT":"kept"})"},
        {"the server answered with status 500 (Internal Server Error)",
         "the server answered with status 500 (Internal Server Error)"},
        {"", ""},
        {R"(""")", R"(""")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JwtBlanker::blank(c.reply), c.blanked) << c.reply;
    }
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
